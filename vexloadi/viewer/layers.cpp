#include "vexloadi/viewer/layers.h"

#include "pc/pc.h"

uint8_t* LayerSnapshots[4] = {};

void ClearLayerSnapshots() {
  for (uint8_t*& slot : LayerSnapshots) slot = nullptr;
}

void FreeLayerSnapshot(int viewport) {
  pc::dos::Free(LayerSnapshots[viewport]);
  LayerSnapshots[viewport] = nullptr;
}
