/*
 * Keeps a byte array per viewport with the on flags of the layer table. SaveLayers fills it and
 * RestoreLayers writes it back into Drawing.layers. The pointer and the size in Viewer are changed
 * together; a null pointer means no snapshot.
 */
#include "vexloadi/viewer/layers.h"

#include "pc/pc.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/reactions.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

// Forgets the slots without freeing them, so it belongs before the first SaveLayers; later,
// FreeAllLayers is the one to call.
void ClearLayerSnapshots() {
  for (int i = 0; i < kViewportCount; ++i) {
    Viewer.layer_snapshots[i] = nullptr;
    Viewer.layer_snapshot_sizes[i] = 0;
  }
}

void SaveLayers(int viewport) {
  if (viewport < 0 || viewport >= kViewportCount || Drawing.layers == nullptr) return;
  const int size = Drawing.layer_table_size;
  // A reference, so that FreeLayers below also nulls slot and the allocation follows.
  uint8_t*& slot = Viewer.layer_snapshots[viewport];
  // A slot made for a drawing with another number of layers is made again.
  if (slot != nullptr && Viewer.layer_snapshot_sizes[viewport] != size) FreeLayers(viewport);
  if (slot == nullptr) {
    slot = static_cast<uint8_t*>(pc::dos::Alloc(size_t(size > 0 ? size : 1)));
    if (slot == nullptr) FatalOutOfMemory();
    Viewer.layer_snapshot_sizes[viewport] = size;
  }
  for (int i = 0; i < size; ++i) slot[i] = Drawing.layers[i].on;
}

void RestoreLayers(int viewport) {
  if (viewport < 0 || viewport >= kViewportCount || Drawing.layers == nullptr) return;
  const uint8_t* slot = Viewer.layer_snapshots[viewport];
  if (slot == nullptr) return;
  // With 10 flags saved and 12 layers in the table, the last two keep their present state.
  const int n = std::min(Viewer.layer_snapshot_sizes[viewport], Drawing.layer_table_size);
  for (int i = 0; i < n; ++i) Drawing.layers[i].on = slot[i];
}

void FreeLayers(int viewport) {
  if (viewport < 0 || viewport >= kViewportCount) return;
  pc::dos::Free(Viewer.layer_snapshots[viewport]);
  Viewer.layer_snapshots[viewport] = nullptr;
  Viewer.layer_snapshot_sizes[viewport] = 0;
}

void FreeAllLayers() {
  for (int i = 0; i < kViewportCount; ++i) FreeLayers(i);
}

}  // namespace vexloadi
