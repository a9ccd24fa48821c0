// The entity read buffers against the file they read: random seeks and
// reads of every size, across the start of the block section and past the
// end of the file, each compared with the bytes the file holds there.
#include "vexloadi/drawing/read_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/machine.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

// Entity and block sections each larger than a buffer, so that every read
// meets refills and the two block buffers take turns.
std::vector<uint8_t> LargeDrawing() {
  vexlo_tools::DwgWriter w("AC1009");
  const int block = w.BeginBlock("BIG", {0, 0});
  for (int i = 0; i < 600; ++i) w.Line({double(i), 0}, {double(i), 1});
  w.EndBlock();
  for (int i = 0; i < 600; ++i) w.Circle({double(i), 2}, 0.5);
  w.Insert(block, {0, 0});
  return w.Build();
}

// What a read at `offset` must give: the file's bytes, zeros past its end.
std::vector<uint8_t> FileBytes(const std::vector<uint8_t>& file, int64_t offset, uint32_t count) {
  std::vector<uint8_t> out(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t at = offset + i;
    if (at >= 0 && at < int64_t(file.size())) out[i] = file[size_t(at)];
  }
  return out;
}

TEST(ReadBuffers, EveryReadGivesTheFileBytesAtItsOffset) {
  vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
  ResetProgramState();
  const std::vector<uint8_t> file = LargeDrawing();
  ASSERT_TRUE(OpenDrawingFromMemory(file.data(), uint32_t(file.size()), 0));
  const int32_t block_start = Drawing.header.block_start;
  ASSERT_GT(block_start - Drawing.header.entity_start, int32_t(Buffers.entity.size));
  ASSERT_GT(int64_t(file.size()) - block_start, 2 * int64_t(Buffers.block_a.size));

  std::mt19937 random(24);
  int64_t offset = 0;
  // A read that has run from below the block section into it without a
  // seek takes the block buffer used last where it stands, not the file's
  // bytes: the walk seeks to every record it reads there, so that only its
  // offset is held to the file.
  bool seeked_below = true;
  SeekEntity(0);
  for (int step = 0; step < 20000; ++step) {
    const int what = int(random() % 10);
    if (what == 0) {
      // Anywhere in the file, a little past its end included.
      offset = int64_t(random() % (file.size() + 64));
      SeekEntity(int32_t(offset));
      seeked_below = offset < block_start;
    } else if (what == 1) {
      // Just before the block section, so that reads run into it.
      offset = block_start - 1 - int64_t(random() % 24);
      SeekEntity(int32_t(offset));
      seeked_below = true;
    } else {
      // Mostly the fields of records; now and then a field longer than a
      // buffer, which the reader takes from the file.
      const uint32_t count = what == 2 && random() % 50 == 0
                                 ? Buffers.block_a.size + uint32_t(random() % 100)
                                 : uint32_t(random() % 41);
      // One byte more, so that a read of none still has somewhere to go.
      std::vector<uint8_t> got(count + 1, 0xEE);
      ReadEntityBytes(got.data(), count);
      got.pop_back();
      if (!seeked_below || offset < block_start) {
        ASSERT_EQ(got, FileBytes(file, offset, count)) << "step " << step << " at " << offset;
      }
      offset += count;
    }
    ASSERT_EQ(EntityOffset(), offset) << "step " << step;
  }
  CloseDrawing();
}

// The reader picks its buffer by the offset a read starts at: one that has
// run into the block section without a seek carries on in the block buffer
// used last, from where that one stands.
TEST(ReadBuffers, ARunIntoTheBlockSectionCarriesOnInTheBlockBufferUsedLast) {
  vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
  ResetProgramState();
  const std::vector<uint8_t> file = LargeDrawing();
  ASSERT_TRUE(OpenDrawingFromMemory(file.data(), uint32_t(file.size()), 0));
  const int32_t block_start = Drawing.header.block_start;
  const int32_t in_blocks = block_start + 1000;
  uint8_t got[8];
  SeekEntity(in_blocks);
  ReadEntityBytes(got, 8);
  SeekEntity(block_start - 4);
  ReadEntityBytes(got, 8);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), FileBytes(file, block_start - 4, 8));
  ReadEntityBytes(got, 8);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 8), FileBytes(file, in_blocks + 8, 8));
  EXPECT_EQ(EntityOffset(), block_start + 12);
  CloseDrawing();
}

// The state of the reader that later reads depend on.
struct ReaderState {
  int64_t offset;
  bool a_used_last;
  int64_t starts[3], ends[3];
  uint32_t positions[3];
  const ReadBuffer* reading;
  bool operator==(const ReaderState&) const = default;
};
// The buffer in `reading` is the reader's memo of the one its next read
// takes; a read of nothing where that one ends may take up the next one
// early, or not. It is compared as the buffer it stands for.
const ReadBuffer* NextReadTakes() {
  if (Buffers.reading != nullptr && Buffers.offset < Buffers.reading_until) return Buffers.reading;
  if (Buffers.offset < Drawing.header.block_start) return &Buffers.entity;
  return Buffers.a_used_last ? &Buffers.block_a : &Buffers.block_b;
}
ReaderState Reader() {
  const ReadBuffer* b[3] = {&Buffers.entity, &Buffers.block_a, &Buffers.block_b};
  ReaderState s{Buffers.offset, Buffers.a_used_last, {}, {}, {}, NextReadTakes()};
  for (int i = 0; i < 3; ++i) {
    s.starts[i] = b[i]->start;
    s.ends[i] = b[i]->end;
    s.positions[i] = b[i]->position;
  }
  return s;
}

std::ostream& operator<<(std::ostream& o, const ReaderState& s) {
  o << "offset " << s.offset << (s.a_used_last ? " A" : " B") << " reading "
    << (s.reading == &Buffers.entity    ? "entity"
        : s.reading == &Buffers.block_a ? "A"
        : s.reading == &Buffers.block_b ? "B"
                                        : "none");
  for (int i = 0; i < 3; ++i)
    o << " [" << s.starts[i] << ", " << s.ends[i] << ") at " << s.positions[i];
  return o;
}

// One step of a walk's reading, with what it takes from the random source.
struct Step {
  int what = 0;
  uint32_t count = 0;
  int32_t to = 0;
};

// The same random steps through the walk's cursor and through the reader
// itself, on buffers of every size down to a few bytes: each read gives the
// same bytes, and after each step (the cursor brought up) the reader stands
// where the reader's own calls leave it.
TEST(ReadBuffers, TheCursorReadsAndSeeksAsTheReaderDoes) {
  const std::vector<uint8_t> file = LargeDrawing();
  // Buffers of 8192, 878 and 11 bytes.
  for (uint32_t free_memory : {1u << 20, 3000u, 400u}) {
    SCOPED_TRACE(free_memory);
    vexlo_test::BootOptions boot;
    boot.settings.free_memory = free_memory;
    vexlo_test::TestMachine machine{std::move(boot)};
    ResetProgramState();
    ASSERT_TRUE(OpenDrawingFromMemory(file.data(), uint32_t(file.size()), 0));
    const int32_t block_start = Drawing.header.block_start;
    std::mt19937 random(free_memory);
    std::vector<Step> steps(20000);
    int64_t at = Drawing.header.entity_start;
    for (Step& s : steps) {
      s.what = int(random() % 12);
      const uint32_t r = uint32_t(random());
      if (s.what <= 3) {  // a field, now and then one longer than a buffer
        s.count = r % 97 == 0 ? Buffers.block_a.size + r % 50 : r % 41;
      } else if (s.what == 4) {  // doubles in a row
        s.count = 1 + r % 8;
      } else if (s.what == 5) {  // passed over
        s.count = r % 5 == 0 ? r % 300 : r % 24;
      } else if (s.what <= 7) {  // to the next record, mostly near
        s.to = int32_t(at + (r % 7 == 0 ? -int64_t(r % 30) : int64_t(r % 60)));
      } else if (s.what == 8) {  // to the next record unless the walk is there
        s.to = int32_t(at + (r % 3 == 0 ? 0 : int64_t(r % 60)));
      } else if (s.what == 9) {  // anywhere, or just below the block section
        s.to = r % 2 ? int32_t(r % (file.size() + 64)) : block_start - 1 - int32_t(r % 24);
      } else if (s.what == 10) {  // someone else reads (a nested walk)
        s.count = r % 41;
        s.to = int32_t(r % (file.size() + 64));
      }  // 11: the offset asked for
      if (s.what == 4)
        at += 8 * s.count;
      else if (s.what <= 5)
        at += s.count;
      else if (s.what <= 9)
        at = s.to < 0 ? 0 : s.to;
      else if (s.what == 10)
        at = s.to + s.count;
    }

    std::vector<std::vector<uint8_t>> read_plainly, read_by_cursor;
    std::vector<ReaderState> after_plainly, after_cursor;
    std::vector<int64_t> offsets_plainly, offsets_by_cursor;
    for (bool cursor : {false, true}) {
      SetupReadBuffers();
      SeekEntity(Drawing.header.entity_start);
      EntityCursor in;
      in.Restart();
      auto& read = cursor ? read_by_cursor : read_plainly;
      auto& after = cursor ? after_cursor : after_plainly;
      auto& offsets = cursor ? offsets_by_cursor : offsets_plainly;
      for (const Step& s : steps) {
        std::vector<uint8_t> got(8 * 8 + s.count + 1, 0xEE);
        if (s.what <= 3) {
          cursor ? in.Bytes(got.data(), s.count) : ReadEntityBytes(got.data(), s.count);
          got.resize(s.count);
        } else if (s.what == 4) {
          double d[8];
          if (cursor) {
            in.Doubles(d, int(s.count));
          } else {
            if (!ReadEntityRun(d, 8 * s.count)) {
              for (uint32_t i = 0; i < s.count; ++i) ReadEntityBytes(&d[i], 8);
            }
          }
          std::memcpy(got.data(), d, 8 * s.count);
          got.resize(8 * s.count);
        } else if (s.what == 5) {
          if (cursor) {
            in.Skip(s.count);
          } else {
            for (uint32_t left = s.count; left > 0;) {
              const uint32_t n = std::min(left, 64u);
              uint8_t scratch[64];
              ReadEntityBytes(scratch, n);
              left -= n;
            }
          }
          got.clear();
        } else if (s.what == 8) {
          const int32_t to = s.to < 0 ? 0 : s.to;
          if (cursor) {
            in.SeekUnlessThere(to);
          } else if (EntityOffset() != to) {
            SeekEntity(to);
          }
          got.clear();
        } else if (s.what <= 9) {
          cursor ? in.Seek(s.to < 0 ? 0 : s.to) : SeekEntity(s.to < 0 ? 0 : s.to);
          got.clear();
        } else if (s.what == 10) {
          if (cursor) in.Sync();
          SeekEntity(s.to);
          ReadEntityBytes(got.data(), s.count);
          got.resize(s.count);
          if (cursor) in.Restart();
        } else {
          offsets.push_back(cursor ? in.Offset() : EntityOffset());
          got.clear();
        }
        read.push_back(got);
        // Now and then the cursor is brought up, and the reader compared.
        if (read.size() % 5 == 0) {
          if (cursor) in.Sync();
          after.push_back(Reader());
        }
      }
    }
    ASSERT_EQ(offsets_by_cursor, offsets_plainly);
    for (size_t i = 0; i < steps.size(); ++i)
      ASSERT_EQ(read_by_cursor[i], read_plainly[i]) << "step " << i << " kind " << steps[i].what;
    for (size_t i = 0; i < after_plainly.size(); ++i)
      ASSERT_TRUE(after_cursor[i] == after_plainly[i])
          << "after step " << 5 * i + 4 << ": " << after_cursor[i] << " against "
          << after_plainly[i];
    CloseDrawing();
  }
}

TEST(ReadBuffers, WithoutBuffersReadsGiveZeros) {
  vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
  ResetProgramState();
  uint8_t got[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ReadEntityBytes(got, 8);
  for (uint8_t b : got) EXPECT_EQ(b, 0);
}

}  // namespace
