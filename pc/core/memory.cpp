#include "pc/core/memory.h"

#include <cstdlib>
#include <cstring>

#include "pc/core/machine.h"

namespace pc::dos {
namespace {

// Every block carries its size in front so that Free can give it back to
// the machine's count, and sits in the list of the blocks the program
// holds, so that the machine's end gives back what the program did not (a
// program ended by its exit or by the window closing frees nothing).
struct alignas(16) BlockHead {
  size_t size_bytes;
  BlockHead* previous;
  BlockHead* next;
};

// The far heap of a machine: every block goes back to the host with it, so
// pointers a program kept are void after its end.
struct FarHeap {
  uint64_t used_bytes = 0;
  BlockHead* held = nullptr;

  FarHeap() = default;
  FarHeap(const FarHeap&) = delete;
  FarHeap& operator=(const FarHeap&) = delete;
  ~FarHeap() {
    while (held != nullptr) {
      BlockHead* next = held->next;
      std::free(held);
      held = next;
    }
  }
};

FarHeap& Heap() {
  return TheMachine().Part<FarHeap>();
}

uint64_t Capacity() {
  return TheMachine().settings.free_memory;
}

}  // namespace

void* Alloc(size_t size_bytes) {
  FarHeap& heap = Heap();
  uint64_t& used_bytes = heap.used_bytes;
  BlockHead*& held = heap.held;
  if (size_bytes > Capacity() || used_bytes + size_bytes > Capacity()) return nullptr;
  auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size_bytes));
  if (head == nullptr) return nullptr;
  head->size_bytes = size_bytes;
  head->previous = nullptr;
  head->next = held;
  if (held != nullptr) held->previous = head;
  held = head;
  used_bytes += size_bytes;
  return head + 1;
}

void* AllocZeroed(size_t count, size_t size_bytes) {
  if (size_bytes != 0 && count > SIZE_MAX / size_bytes) return nullptr;
  void* block = Alloc(count * size_bytes);
  if (block != nullptr) std::memset(block, 0, count * size_bytes);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  FarHeap& heap = Heap();
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  heap.used_bytes -= head->size_bytes;
  if (head->previous != nullptr) head->previous->next = head->next;
  if (head->next != nullptr) head->next->previous = head->previous;
  if (heap.held == head) heap.held = head->next;
  std::free(head);
}

uint32_t FarFreeMemory() {
  uint64_t cap = Capacity();
  uint64_t used_bytes = Heap().used_bytes;
  return used_bytes >= cap ? 0 : uint32_t(cap - used_bytes);
}

uint32_t CoreFreeMemory() {
  return FarFreeMemory();
}

}  // namespace pc::dos
