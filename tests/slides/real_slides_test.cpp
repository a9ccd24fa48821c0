// The real slides of the shared test data: the writer rebuilds each one byte
// for byte, each draws to its end record, and each is drawn where netpbm's
// sldtoppm, a slide reader written by others, draws it.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/slides/slide_fixture.h"
#include "tests/support/test_support.h"

namespace slide_test {
namespace {

struct RealSlide {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Bytes(const std::string& path) {
  std::string s = vexlo_test::ReadFile(path);
  return {s.begin(), s.end()};
}

// Every slide file, and every member of every slide library (from its
// offset to the end of the library, as a reader of the library sees it).
std::vector<RealSlide> AllRealSlides() {
  std::vector<RealSlide> slides;
  std::string root = vexlo_test::TestDataDir();
  if (root.empty()) return slides;
  for (const char* folder : {"/sld", "/slb"}) {
    if (!std::filesystem::is_directory(root + folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(root + folder)) {
      std::string name = entry.path().filename().string();
      std::vector<uint8_t> bytes = Bytes(entry.path().string());
      if (entry.path().extension() == ".slb") {
        for (const vexlo_tools::SlbMember& m : vexlo_tools::SlideLibraryMembers(bytes)) {
          if (m.offset >= bytes.size()) continue;
          slides.push_back({name + "#" + m.name, {bytes.begin() + m.offset, bytes.end()}});
        }
      } else {
        slides.push_back({name, bytes});
      }
    }
  }
  std::sort(slides.begin(), slides.end(),
            [](const RealSlide& a, const RealSlide& b) { return a.name < b.name; });
  return slides;
}

class RealSlides : public SlideTest {
 protected:
  // Room for every real slide at one slide pixel per dot.
  void SetUp() override { Boot("2048x1024"); }

  // Draws the slide in a viewport of its own pixel grid's size.
  Picture DrawInItsOwnSize(const std::vector<uint8_t>& bytes) {
    SldHeader header;
    std::vector<vexlo_tools::SldRecord> records;
    std::vector<uint8_t> trailing;
    EXPECT_TRUE(vexlo_tools::ParseSlide(bytes, header, records, trailing));
    UseViewport(0, 0, int16_t(header.high_x + 2), int16_t(header.high_y + 2));
    ClearGraphics();
    return Draw(bytes);
  }
};

TEST_F(RealSlides, TheWriterRebuildsEachOneByteForByte) {
  VEXLO_REQUIRE_TESTDATA();
  std::vector<RealSlide> slides = AllRealSlides();
  ASSERT_GE(slides.size(), 70u);
  for (const RealSlide& s : slides) {
    SCOPED_TRACE(s.name);
    SldHeader header;
    std::vector<vexlo_tools::SldRecord> records;
    std::vector<uint8_t> trailing;
    ASSERT_TRUE(vexlo_tools::ParseSlide(s.bytes, header, records, trailing));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().word, kSlideEndWord);
    SldWriter w(header);
    vexlo_tools::WriteRecords(w, records);
    std::vector<uint8_t> rebuilt = w.Build(false);
    rebuilt.insert(rebuilt.end(), trailing.begin(), trailing.end());
    EXPECT_TRUE(rebuilt == s.bytes);
  }
}

TEST_F(RealSlides, EachOneDrawsToItsEndRecord) {
  VEXLO_REQUIRE_TESTDATA();
  const std::vector<RealSlide> slides = AllRealSlides();
  ASSERT_GE(slides.size(), 70u);
  for (const RealSlide& s : slides) {
    SCOPED_TRACE(s.name);
    UseViewport(0, 0, int16_t(Viewports.graphics_width), int16_t(Viewports.graphics_height));
    std::vector<Vec> v = Vectors(s.bytes);
    // One real slide holds nothing but its end record.
    if (s.bytes.size() > 33) {
      EXPECT_FALSE(v.empty());
    }
    EXPECT_EQ(Slide.swap, 0);
    // Stopped by the end record, not by the end of the file or a bad
    // polygon.
    EXPECT_EQ(Slide.stop, 0);
    for (const Vec& x : v) {
      ASSERT_TRUE(x.x1 >= 0 && x.x2 >= 0 && x.y1 >= 0 && x.y2 >= 0) << x;
      ASSERT_TRUE(x.x1 <= Viewports.graphics_width && x.x2 <= Viewports.graphics_width) << x;
      ASSERT_TRUE(x.y1 <= Viewports.graphics_height && x.y2 <= Viewports.graphics_height) << x;
    }
  }
}

// A PPM picture of sldtoppm's: lit where not black.
struct Ppm {
  int width = 0, height = 0;
  std::vector<uint8_t> lit;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && lit[size_t(y) * width + x];
  }
};

bool ReadPpm(const std::string& bytes, Ppm& ppm) {
  int maxval = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &ppm.width, &ppm.height, &maxval, &consumed) !=
          3 ||
      maxval != 255 || ppm.width <= 0 || ppm.height <= 0)
    return false;
  size_t start = size_t(consumed) + 1;
  size_t count = size_t(ppm.width) * size_t(ppm.height);
  if (bytes.size() < start + 3 * count) return false;
  ppm.lit.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const char* p = &bytes[start + 3 * i];
    ppm.lit[i] = p[0] != 0 || p[1] != 0 || p[2] != 0;
  }
  return true;
}

bool HaveSldtoppm() {
  return std::system("command -v sldtoppm >/dev/null 2>&1") == 0;
}

bool RunSldtoppm(const std::string& slide, Ppm& ppm) {
  vexlo_test::TempDir out;
  std::string command = "sldtoppm '" + slide + "' >'" + out.File("p.ppm") + "' 2>/dev/null";
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return ReadPpm(vexlo_test::ReadFile(out.File("p.ppm")), ppm);
}

// How well two pictures of the same slide agree: the share of our lit dots
// that have a lit pixel of the other reader's within two pixels, and the
// share of the other's outline pixels (lit, next to an unlit one: it fills
// solids, we draw their outlines) that have a lit dot of ours that near.
struct Agreement {
  double ours_found = 0.0;
  double theirs_found = 0.0;
  int ours = 0, theirs = 0;
};

Agreement Compare(const Picture& p, const Ppm& ppm, int high_y) {
  const Viewport& v = CurrentViewport();
  constexpr int kNear = 2;
  // Our dots moved into the slide's pixel grid (y down, as the PPM).
  std::vector<uint8_t> mine(ppm.lit.size(), 0);
  Agreement a;
  int found = 0;
  for (int row = 0; row < p.height; ++row) {
    for (int col = 0; col < p.width; ++col) {
      if (p.At(col, row) == 0) continue;
      int device_y = p.top + p.piydots - row;
      int x = int(std::lround((col + v.offset_x) / v.scale_x));
      int y = high_y - int(std::lround((device_y + v.offset_y) / v.scale_y));
      ++a.ours;
      bool near = false;
      for (int dy = -kNear; dy <= kNear && !near; ++dy)
        for (int dx = -kNear; dx <= kNear && !near; ++dx) near = ppm.At(x + dx, y + dy);
      found += near;
      if (x >= 0 && y >= 0 && x < ppm.width && y < ppm.height) mine[size_t(y) * ppm.width + x] = 1;
    }
  }
  a.ours_found = a.ours ? double(found) / a.ours : 1.0;
  auto mine_at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < ppm.width && y < ppm.height && mine[size_t(y) * ppm.width + x];
  };
  found = 0;
  for (int y = 0; y < ppm.height; ++y) {
    for (int x = 0; x < ppm.width; ++x) {
      if (!ppm.At(x, y)) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = !ppm.At(x + dx, y + dy);
      if (!edge) continue;
      ++a.theirs;
      bool near = false;
      for (int dy = -kNear; dy <= kNear && !near; ++dy)
        for (int dx = -kNear; dx <= kNear && !near; ++dx) near = mine_at(x + dx, y + dy);
      found += near;
    }
  }
  a.theirs_found = a.theirs ? double(found) / a.theirs : 1.0;
  return a;
}

TEST_F(RealSlides, EachOneIsDrawnWhereSldtoppmDrawsIt) {
  VEXLO_REQUIRE_TESTDATA();
  if (!HaveSldtoppm()) GTEST_SKIP() << "sldtoppm (Debian package netpbm) is not installed";
  vexlo_test::TempDir folder;
  int compared = 0;
  for (const RealSlide& s : AllRealSlides()) {
    SCOPED_TRACE(s.name);
    // All in one colour, so that neither reader hides what it drew under
    // a black solid: what is compared is where the records lie.
    SldHeader header;
    std::vector<vexlo_tools::SldRecord> records;
    std::vector<uint8_t> trailing;
    ASSERT_TRUE(vexlo_tools::ParseSlide(s.bytes, header, records, trailing));
    for (vexlo_tools::SldRecord& r : records)
      if (r.kind == 0xFF) r.word = 0xFF07;
    SldWriter w(header);
    vexlo_tools::WriteRecords(w, records);
    std::vector<uint8_t> white = w.Build(false);
    folder.Write("s.sld", white);
    Ppm ppm;
    ASSERT_TRUE(RunSldtoppm(folder.File("s.sld"), ppm));
    Picture p = DrawInItsOwnSize(white);
    EXPECT_EQ(ppm.width, Slide.high_x + 1);
    EXPECT_EQ(ppm.height, Slide.high_y + 1);
    Agreement a = Compare(p, ppm, Slide.high_y);
    if (ppm.lit.end() != std::find(ppm.lit.begin(), ppm.lit.end(), 1)) {
      EXPECT_GT(a.ours, 0);
    }
    EXPECT_GE(a.ours_found, 0.999) << a.ours << " dots";
    EXPECT_GE(a.theirs_found, 0.999) << a.theirs << " outline pixels";
    ++compared;

    // Every few slides, the same written with the other byte order: the
    // writer's form is checked by the other reader too, and both readers
    // draw it as before.
    if (compared % 8 != 1) continue;
    SldHeader swapped = header;
    swapped.order = vexlo_tools::SldByteOrder::kMsbFirst;
    swapped.test_number.reset();
    SldWriter m(swapped);
    vexlo_tools::WriteRecords(m, records);
    folder.Write("m.sld", m.Build(false));
    Ppm ppm_swapped;
    ASSERT_TRUE(RunSldtoppm(folder.File("m.sld"), ppm_swapped));
    EXPECT_TRUE(ppm_swapped.lit == ppm.lit);
    EXPECT_TRUE(DrawInItsOwnSize(m.Build(false)).pixels == p.pixels);
    EXPECT_EQ(Slide.swap, 1);
  }
  EXPECT_GE(compared, 70);
}

}  // namespace
}  // namespace slide_test
