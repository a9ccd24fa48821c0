#include "vexloadi/viewer/layers.h"

#include "pc/pc.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

void ClearLayerSnapshots() {
  for (uint8_t*& slot : Viewer.layer_snapshots) slot = nullptr;
}

void FreeLayerSnapshot(int viewport) {
  pc::dos::Free(Viewer.layer_snapshots[viewport]);
  Viewer.layer_snapshots[viewport] = nullptr;
}

}  // namespace vexloadi
