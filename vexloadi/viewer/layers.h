// Per-viewport snapshots of the layer table: a viewport that shows a drawing
// keeps its own layer switching while another viewport's drawing is open.
#pragma once

namespace vexloadi {

void ClearLayerSnapshots();
// Copies the layer table's on flags into the viewport's slot.
void SaveLayers(int viewport);
// Copies the slot back into the layer table, if there is one.
void RestoreLayers(int viewport);
void FreeLayers(int viewport);
void FreeAllLayers();

}  // namespace vexloadi
