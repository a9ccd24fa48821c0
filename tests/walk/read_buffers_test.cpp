// The entity read buffers against the file they read: random seeks and
// reads of every size, across the start of the block section and past the
// end of the file, each compared with the bytes the file holds there.
#include "vexloadi/drawing/read_buffers.h"

#include <gtest/gtest.h>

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
      if (!seeked_below || offset < block_start)
        ASSERT_EQ(got, FileBytes(file, offset, count)) << "step " << step << " at " << offset;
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

TEST(ReadBuffers, WithoutBuffersReadsGiveZeros) {
  vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
  ResetProgramState();
  uint8_t got[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ReadEntityBytes(got, 8);
  for (uint8_t b : got) EXPECT_EQ(b, 0);
}

}  // namespace
