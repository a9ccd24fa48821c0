// Per-viewport snapshots of the layer table.
#pragma once

#include <cstdint>

// One slot per viewport: a copy of the layers' on flags, or null.
extern uint8_t* LayerSnapshots[4];

void ClearLayerSnapshots();
void FreeLayerSnapshot(int viewport);
