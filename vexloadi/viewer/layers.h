// Per-viewport snapshots of the layer table.
#pragma once

namespace vexloadi {

void ClearLayerSnapshots();
void FreeLayerSnapshot(int viewport);

}  // namespace vexloadi
