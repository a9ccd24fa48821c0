// A short run of the fuzz targets inside the suite: the inputs that once
// failed, the real drawings and slides, and deterministic mutations of them.
// Each must open and draw, or be refused, without a fault or a hang.
#include <filesystem>
#include <random>

#include "fuzz/drawing_target.h"
#include "fuzz/slide_target.h"
#include "tests/support/test_support.h"
#include "vexloadi/drawing/entity_walk.h"

namespace {

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() != ".md")
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::string s = vexlo_test::ReadFile(path);
  return {s.begin(), s.end()};
}

// Each kept input once ran away (a block that inserts itself as an array
// of 32767 x 32767 copies); it must now be drawn well within the budget, a
// small share of what the runaway took.
TEST(FuzzReplay, KeptCrashInputs) {
  const std::string folder = std::string(VEXLO_SOURCE_DIR) + "/fuzz/crashes";
  const std::vector<std::string> files = Files(folder);
  ASSERT_GE(files.size(), 2u) << "the kept inputs of " << folder;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> b = Bytes(path);
    if (path.ends_with(".sld")) {
      EXPECT_GE(DrawSlideBytes(b.data(), b.size()), 0);
      continue;
    }
    const uint64_t records_before = vexloadi::Walk.records_walked;
    const long vectors = DrawDrawingBytes(b.data(), b.size());
    const uint64_t records = vexloadi::Walk.records_walked - records_before;
    EXPECT_GE(vectors, 0) << "the drawing is refused";
    EXPECT_LT(uint64_t(vectors), kReplayBudget.vectors / 100);
    EXPECT_LT(records, kReplayBudget.records / 100);
  }
}

// Mutations of the kind a fuzzer makes: bytes overwritten with values that
// hurt (0, 0xFF, 0x80, 0x7F), words and lengths broken, the file cut short.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& random) {
  if (b.empty()) return b;
  std::uniform_int_distribution<size_t> where(0, b.size() - 1);
  static const uint8_t kNasty[] = {0x00, 0xFF, 0x80, 0x7F, 0x01, 0xFE};
  int changes = 1 + int(random() % 8);
  for (int i = 0; i < changes; ++i) {
    switch (random() % 4) {
      case 0:
        b[where(random)] = kNasty[random() % sizeof kNasty];
        break;
      case 1:
        b[where(random)] ^= uint8_t(1u << (random() % 8));
        break;
      case 2: {
        size_t at = where(random);
        if (at + 1 < b.size()) b[at] = b[at + 1] = kNasty[random() % sizeof kNasty];
        break;
      }
      default:
        if (random() % 4 == 0) b.resize(where(random) + 1);
        break;
    }
  }
  return b;
}

TEST(FuzzReplay, RealDrawingsAndTheirMutations) {
  VEXLO_REQUIRE_TESTDATA();
  std::mt19937 random(20261223);
  int drawn = 0;
  for (const std::string& path : Files(vexlo_test::TestDataDir() + "/dwg")) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> original = Bytes(path);
    if (DrawDrawingBytes(original.data(), original.size()) >= 0) ++drawn;
    int rounds = original.size() > 50000 ? 4 : 40;
    for (int i = 0; i < rounds; ++i) {
      std::vector<uint8_t> m = Mutate(original, random);
      DrawDrawingBytes(m.data(), m.size());
    }
  }
  EXPECT_GT(drawn, 300);
}

TEST(FuzzReplay, RealSlidesAndTheirMutations) {
  VEXLO_REQUIRE_TESTDATA();
  std::mt19937 random(20261224);
  int drawn = 0;
  std::vector<std::string> files = Files(vexlo_test::TestDataDir() + "/sld");
  for (const std::string& path : Files(vexlo_test::TestDataDir() + "/slb")) files.push_back(path);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> original = Bytes(path);
    if (DrawSlideBytes(original.data(), original.size()) > 0) ++drawn;
    int rounds = original.size() > 50000 ? 4 : 40;
    for (int i = 0; i < rounds; ++i) {
      std::vector<uint8_t> m = Mutate(original, random);
      DrawSlideBytes(m.data(), m.size());
    }
  }
  EXPECT_GE(drawn, 70);
}

}  // namespace
