#include "vexloadi/drawing/read_buffers.h"

#include "pc/pc.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

ReadBuffers Buffers;

namespace {

// Fills a buffer from a file offset. What the file does not supply reads as
// zero, so no stale bytes of an earlier fill are ever taken for data.
void Fill(ReadBuffer& b, int64_t from) {
  b.start = from;
  b.position = 0;
  uint32_t got = b.size == 0 ? 0 : ReadDrawingAt(from, b.data, b.size);
  b.end = from + got;
}

ReadBuffer& BlockBufferUsedLast() {
  return Buffers.a_used_last ? Buffers.block_a : Buffers.block_b;
}

bool InBuffer(const ReadBuffer& b, int64_t o) {
  return InReadBuffer(b, o);
}

// The buffer that reads from the current offset take, for the short way.
void AimReads() {
  Buffers.reading = nullptr;
  if (!Buffers.allocated) return;
  ReadBuffer& b =
      Buffers.offset < Drawing.header.block_start ? Buffers.entity : BlockBufferUsedLast();
  if (b.data == nullptr) return;
  Buffers.reading = &b;
  Buffers.reading_until =
      Buffers.offset < Drawing.header.block_start ? Drawing.header.block_start : INT64_MAX;
}

}  // namespace

void SetupReadBuffers() {
  FreeReadBuffers();
  uint32_t b = pc::dos::FarFreeMemory() / 3;
  if (b > 8192) b = 8192;
  int64_t section = int64_t(Drawing.header.entity_end) - Drawing.header.entity_start;
  uint32_t entity_size = section <= 0 ? 0 : (section < b ? uint32_t(section) : b);
  Buffers.block_a.size = b;
  Buffers.block_b.size = b;
  Buffers.entity.size = entity_size;
  Buffers.block_a.data = static_cast<uint8_t*>(pc::dos::Alloc(b));
  Buffers.block_b.data = static_cast<uint8_t*>(pc::dos::Alloc(b));
  Buffers.entity.data =
      entity_size != 0 ? static_cast<uint8_t*>(pc::dos::Alloc(entity_size)) : nullptr;
  if (b == 0 || Buffers.block_a.data == nullptr || Buffers.block_b.data == nullptr ||
      (Buffers.entity.data == nullptr && entity_size != 0)) {
    FreeReadBuffers();
    FatalOutOfMemory();
  }
  Buffers.allocated = true;
  Fill(Buffers.entity, Drawing.header.entity_start);
  Fill(Buffers.block_a, Drawing.header.block_start);
  Fill(Buffers.block_b, Buffers.block_a.end);
  Buffers.offset = Buffers.block_a.end;
  Buffers.a_used_last = true;
  AimReads();
}

void FreeReadBuffers() {
  pc::dos::Free(Buffers.entity.data);
  pc::dos::Free(Buffers.block_a.data);
  pc::dos::Free(Buffers.block_b.data);
  Buffers = ReadBuffers{};
}

void SeekEntityRefilling(int32_t o) {
  if (!Buffers.allocated) return;
  ReadBuffer* b = &Buffers.entity;
  if (o < Drawing.header.block_start) {
    if (InBuffer(*b, o)) {
      b->position = uint32_t(o - b->start);
    } else {
      Fill(*b, o);
    }
  } else if (InBuffer(Buffers.block_a, o)) {
    b = &Buffers.block_a;
    b->position = uint32_t(o - b->start);
    Buffers.a_used_last = true;
  } else if (InBuffer(Buffers.block_b, o)) {
    b = &Buffers.block_b;
    b->position = uint32_t(o - b->start);
    Buffers.a_used_last = false;
  } else {
    Buffers.a_used_last = !Buffers.a_used_last;
    b = &BlockBufferUsedLast();
    Fill(*b, o);
  }
  Buffers.offset = o;
  // The buffer just taken is the one the reads from here take (AimReads).
  Buffers.reading = b->data != nullptr ? b : nullptr;
  Buffers.reading_until = o < Drawing.header.block_start ? Drawing.header.block_start : INT64_MAX;
}

void ReadEntityBytesRefilling(void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  if (!Buffers.allocated) {
    std::memset(out, 0, count);
    return;
  }
  ReadBuffer& b =
      Buffers.offset < Drawing.header.block_start ? Buffers.entity : BlockBufferUsedLast();
  if (b.data == nullptr || count > b.size) {
    // A field longer than the buffer (a corrupt length, or a tiny buffer):
    // taken straight from the file, and the buffer starts again behind it.
    ReadDrawingAt(Buffers.offset, out, count);
    Buffers.offset += count;
    if (b.data != nullptr) Fill(b, Buffers.offset);
    AimReads();
    return;
  }
  if (uint64_t(b.position) + count > b.size) Fill(b, b.start + b.position);
  std::memcpy(out, b.data + b.position, count);
  b.position += count;
  Buffers.offset += count;
  AimReads();
}

void EntityCursor::BytesTheLongWay(void* destination, uint32_t count) {
  Sync();
  ReadEntityBytes(destination, count);
  Restart();
}

// In pieces, as reads into a small scratch buffer would go: a piece the
// cursor holds is passed over, the rest is read.
void EntityCursor::SkipTheLongWay(uint32_t count) {
  uint8_t scratch[64];
  while (count > 0) {
    const uint32_t n = count < sizeof scratch ? count : uint32_t(sizeof scratch);
    if (n <= uint32_t(end_ - next_)) {
      next_ += n;
    } else {
      BytesTheLongWay(scratch, n);
    }
    count -= n;
  }
}

void EntityCursor::SeekTheLongWay(int32_t o) {
  Sync();
  SeekEntity(o);
  Restart();
}

}  // namespace vexloadi
