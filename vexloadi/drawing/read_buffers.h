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
// Whether a seek to o stays in the buffer that reads take: the one that
// the long way would choose holds o.
inline bool SeekStaysInReading(const ReadBuffer* b, int64_t o) {
  const bool below = o < Drawing.header.block_start;
  return b != nullptr && below == (b == &Buffers.entity) && InReadBuffer(*b, o) &&
         (b != &Buffers.block_b || !InReadBuffer(Buffers.block_a, o));
}
inline void SeekEntity(int32_t o) {
  ReadBuffer* b = Buffers.reading;
  if (SeekStaysInReading(b, o)) {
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

// The walk's reads of the records, taken from the buffer that reads take
// through a pointer of its own: the bytes from the reader's position that a
// read there would copy without the long way (up to the buffer's nominal
// size, and below the block section for the entity buffer). A read that
// runs past them goes through the reader after all, and the cursor starts
// again where that leaves the reader. Every read and seek gives what
// ReadEntityBytes and SeekEntity give, and leaves the reader where they
// would.
//
// The reader is behind by what the cursor has taken since: Sync brings it
// up before anything else reads, seeks or asks for the offset, and Restart
// takes up the reader where it stands after anything else has moved it; a
// new cursor starts where the reader stands.
class EntityCursor {
 public:
  EntityCursor() { Restart(); }
  void Restart() {
    synced_offset_ = Buffers.offset;
    seek_until_ = -1;
    ReadBuffer* b = Buffers.reading;
    if (b == nullptr || Buffers.offset >= Buffers.reading_until || b->position > b->size) {
      next_ = synced_ = end_ = nullptr;
      return;
    }
    next_ = synced_ = b->data + b->position;
    const int64_t below = Buffers.reading_until - Buffers.offset;
    const uint32_t in_buffer = b->size - b->position;
    end_ = next_ + (below < int64_t(in_buffer) ? uint32_t(below) : in_buffer);
    // Seeks that SeekEntity would take as a move of the position: ahead,
    // within the bytes the buffer holds, to where that buffer is the one
    // the long way would choose.
    if (b->position != Buffers.offset - b->start) return;
    int64_t until = std::min(b->end, Buffers.offset + (end_ - next_));
    if (b == &Buffers.entity) until = std::min(until, int64_t(Drawing.header.block_start) - 1);
    // From block buffer B, a seek to where A holds the bytes takes A.
    const ReadBuffer& a = Buffers.block_a;
    if (b == &Buffers.block_b && a.data != nullptr && a.start <= until && a.end >= Buffers.offset) {
      until = a.start > Buffers.offset ? a.start - 1 : -1;
    }
    seek_until_ = until;
  }
  void Sync() {
    const uint32_t taken = uint32_t(next_ - synced_);
    if (taken == 0) return;
    Buffers.reading->position += taken;
    Buffers.offset += taken;
    synced_offset_ += taken;
    synced_ = next_;
  }
  // Where the next read starts.
  int64_t Offset() const { return synced_offset_ + (next_ - synced_); }
  // SeekEntity(o), taken by the cursor where it holds o.
  void Seek(int32_t o) {
    const int64_t ahead = o - Offset();
    if (ahead >= 0 && o <= seek_until_) [[likely]] {
      next_ += ahead;
      return;
    }
    SeekTheLongWay(o);
  }

  // The same, but none where the cursor already stands.
  void SeekUnlessThere(int32_t o) {
    const int64_t ahead = o - Offset();
    if (ahead == 0) return;
    if (ahead > 0 && o <= seek_until_) [[likely]] {
      next_ += ahead;
      return;
    }
    SeekTheLongWay(o);
  }

  [[gnu::always_inline]] void Bytes(void* destination, uint32_t count) {
    if (count <= uint32_t(end_ - next_)) [[likely]] {
      std::memcpy(destination, next_, count);
      next_ += count;
      return;
    }
    BytesTheLongWay(destination, count);
  }
  // Doubles that follow one another: one copy where the cursor holds them
  // all, otherwise one read each, as the reader would read them.
  [[gnu::always_inline]] void Doubles(double* out, int n) {
    if (uint32_t(8 * n) <= uint32_t(end_ - next_)) [[likely]] {
      std::memcpy(out, next_, size_t(8 * n));
      next_ += 8 * n;
      return;
    }
    for (int i = 0; i < n; ++i) Bytes(&out[i], 8);
  }
  // count bytes passed over, as reads of them would pass them.
  void Skip(uint32_t count) {
    if (count <= uint32_t(end_ - next_)) [[likely]] {
      next_ += count;
      return;
    }
    SkipTheLongWay(count);
  }
  double Double() {
    double d = 0.0;
    Bytes(&d, 8);
    return d;
  }
  int16_t Int16() {
    uint8_t b[2];
    Bytes(b, 2);
    return int16_t(b[0] | (b[1] << 8));
  }
  uint8_t Byte() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }

 private:
  void BytesTheLongWay(void* destination, uint32_t count);
  void SkipTheLongWay(uint32_t count);
  void SeekTheLongWay(int32_t o);

  // All set by Restart.
  const uint8_t* next_;    // the next byte to read
  const uint8_t* end_;     // after the last byte reads may copy
  const uint8_t* synced_;  // where the reader's position stands
  int64_t synced_offset_;  // and its offset
  int64_t seek_until_;     // the last offset a seek may move to
};

}  // namespace vexloadi
