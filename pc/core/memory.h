// The far heap and the run-time library's memory figures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/boundary.h"

namespace pc::dos {

// Allocations from the far heap, checked against the machine's memory
// (VEXLO_FREE_MEMORY); null when the memory is used up. Free(nullptr) is
// allowed.
void* Alloc(size_t size_bytes);
void* AllocZeroed(size_t count, size_t size_bytes);
void Free(void* block);

// Free memory of the far heap, and the free memory the run-time library
// reports (the same pool here).
uint32_t FarFreeMemory();
uint32_t CoreFreeMemory();

}  // namespace pc::dos
