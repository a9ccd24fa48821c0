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

// Small blocks that the program gives back are kept for its next ones of
// the same size class, a few a class: the programs take a string or a row
// of points for one record of a drawing and give it back, at every record.
// The machine's count of memory is the same; only the host is asked less.
constexpr size_t kSpareStep = 16;
constexpr size_t kSpareLargest = 256;
constexpr size_t kSpareClasses = kSpareLargest / kSpareStep + 1;
constexpr int kSparePerClass = 8;

size_t SpareClass(size_t size_bytes) {
  return (size_bytes + kSpareStep - 1) / kSpareStep;
}

void FreeList(BlockHead* head) {
  while (head != nullptr) {
    BlockHead* next = head->next;
    std::free(head);
    head = next;
  }
}

// The far heap of a machine: every block goes back to the host with it, so
// pointers a program kept are void after its end.
struct FarHeap {
  uint64_t used_bytes = 0;
  BlockHead* held = nullptr;
  BlockHead* spare[kSpareClasses] = {};  // by size class, through `next`
  int spare_count[kSpareClasses] = {};

  FarHeap() = default;
  FarHeap(const FarHeap&) = delete;
  FarHeap& operator=(const FarHeap&) = delete;
  ~FarHeap() {
    FreeList(held);
    for (BlockHead* list : spare) FreeList(list);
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
  BlockHead* head = nullptr;
  if (size_bytes <= kSpareLargest) {
    const size_t c = SpareClass(size_bytes);
    head = heap.spare[c];
    if (head != nullptr) {
      heap.spare[c] = head->next;
      --heap.spare_count[c];
    } else {
      head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + c * kSpareStep));
    }
  } else {
    head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size_bytes));
  }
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
  if (head->size_bytes <= kSpareLargest) {
    const size_t c = SpareClass(head->size_bytes);
    if (heap.spare_count[c] < kSparePerClass) {
      head->next = heap.spare[c];
      heap.spare[c] = head;
      ++heap.spare_count[c];
      return;
    }
  }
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
