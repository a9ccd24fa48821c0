// The buffered reader through which every entity byte is read: one buffer
// for the entity section, two used in turn for the block section.
#pragma once

#include "pc/pc.h"
#include "vexloadi/drawing/drawing.h"

namespace vexloadi {

struct ReadBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;      // nominal size
  int64_t start = 0;      // file offset of the first byte
  int64_t end = 0;        // file offset after the last byte read
  uint32_t position = 0;  // of the next byte, within the buffer
};

struct ReadBuffers {
  ReadBuffer entity;
  ReadBuffer block_a;
  ReadBuffer block_b;
  bool a_used_last = true;
  int64_t offset = 0;  // the current file offset of the walk
  bool allocated = false;
  // The buffer that reads take while the offset stays below reading_until
  // (the entity buffer up to the block section, a block buffer for good);
  // null when there is none to take.
  ReadBuffer* reading = nullptr;
  int64_t reading_until = 0;

  // Forgets the buffers without freeing them (tests, after a new boot).
  void Reset() { *this = ReadBuffers{}; }
};

extern ReadBuffers Buffers;

void SetupReadBuffers();
void FreeReadBuffers();
// A seek to where the buffer that reads take holds the bytes (most of them:
// to the next record of the same level) moves its position only; every
// other seek takes the long way. The buffers are tried in the same order.
void SeekEntityRefilling(int32_t offset);
inline bool InReadBuffer(const ReadBuffer& b, int64_t o) {
  return b.data != nullptr && b.start <= o && o <= b.end;
}
inline void SeekEntity(int32_t o) {
  ReadBuffer* b = Buffers.reading;
  const bool below = o < Drawing.header.block_start;
  if (b != nullptr && below == (b == &Buffers.entity) && InReadBuffer(*b, o) &&
      (b != &Buffers.block_b || !InReadBuffer(Buffers.block_a, o))) {
    b->position = uint32_t(o - b->start);
    Buffers.offset = o;
    return;
  }
  SeekEntityRefilling(o);
}
// Every field of every record comes through here: a read that its buffer
// holds is a copy, and every other read (a refill, no buffers, a field
// longer than a buffer) takes the long way.
void ReadEntityBytesRefilling(void* destination, uint32_t count);
// count bytes in one copy when the buffer in use holds them all and every
// read of a part of them would start where this one does (below the block
// section, or in it): what reads of the parts one by one would give. False,
// with nothing read, otherwise.
inline bool ReadEntityRun(void* destination, uint32_t count) {
  ReadBuffer* b = Buffers.reading;
  if (b == nullptr || Buffers.offset + count > Buffers.reading_until ||
      uint64_t(b->position) + count > b->size) {
    return false;
  }
  std::memcpy(destination, b->data + b->position, count);
  b->position += count;
  Buffers.offset += count;
  return true;
}
inline void ReadEntityBytes(void* destination, uint32_t count) {
  ReadBuffer* b = Buffers.reading;
  if (b != nullptr && Buffers.offset < Buffers.reading_until &&
      uint64_t(b->position) + count <= b->size) {
    std::memcpy(destination, b->data + b->position, count);
    b->position += count;
    Buffers.offset += count;
    return;
  }
  ReadEntityBytesRefilling(destination, count);
}
inline int64_t EntityOffset() {
  return Buffers.offset;
}

}  // namespace vexloadi
