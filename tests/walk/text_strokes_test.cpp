// A string's strokes are those of its glyphs' records, each point taken
// through the chain step by step (the text's frame and the blocks' frames,
// the projection, the device mapping) and truncated: whatever the frames,
// the mirroring, the width, the height and the view, bit for bit and in the
// same order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/machine.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/primitives.h"
#include "vexloadi/drawing/stroke_font.h"
#include "vexloadi/drawing/text.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

// Compares two ways of getting a string's strokes: StepByStep works out the expected list from the
// glyph records, and DrawStrokeText sends its own through Display.LineOutput to Record. Both read
// the same global view and insert frames, so each round sets these up once, and StepByStep must
// take its own frame off again before the real drawing starts. The lists are compared whole, so a
// missing stroke, a changed order or another colour fails just as a coordinate one dot off does.
struct Stroke {
  int32_t x1, y1, x2, y2;
  int16_t c;
  bool operator==(const Stroke&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Stroke& s) {
  return o << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ") c" << s.c;
}

std::vector<Stroke> recorded;
// Display.LineOutput takes a plain function, so the strokes go to a global list, which the test
// must clear before each drawing.
void Record(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t c) {
  recorded.push_back({x1, y1, x2, y2, c});
}

// The generation is 0, 2, 4 or 6: 2 mirrors along the baseline, 4 turns the glyphs upside down and
// 6 does both.
struct TextCase {
  double x, y, z, height, rotation, width_factor;
  int generation;
  std::string string;
};

// The text as its glyph records say, every point on its own way through
// the frames.
std::vector<Stroke> StepByStep(int16_t c, const TextCase& t) {
  // The size of one font unit. The width factor goes into the frame's x scale alone, so it leaves
  // the height as it is.
  const double g = t.height / kCapHeight;
  const bool mirror_x = t.generation == 2 || t.generation == 6;
  const bool mirror_y = t.generation == 4 || t.generation == 6;
  PushInsertFrame(t.x, t.y, t.z, g * t.width_factor, g, 1.0, t.rotation);
  std::vector<Stroke> out;
  double u0 = 0.0;
  // Mirroring is done in font units, before any frame. The baseline is taken off before the sign
  // changes, so upside-down text hangs from its own baseline.
  const auto dots = [&](int gx, int gy) {
    double x = mirror_x ? u0 - gx : u0 + gx;
    double y = mirror_y ? -(gy - kBaseline) : gy - kBaseline;
    double z = 0.0;
    BlockToWorld(&x, &y, &z);
    if (CurrentView.View3DActive) ProjectPoint(x, y, z);
    const DevicePoint d = MapViewPoint(x, y);
    return std::pair<int32_t, int32_t>{TruncateToInt32(d.x), TruncateToInt32(d.y)};
  };
  const size_t length = t.string.size();
  for (size_t p = 0; p < length; ++p) {
    const uint8_t* r = StrokeGlyph(TextGlyphAt(t.string.data(), length, p));
    std::pair<int32_t, int32_t> current{0, 0};
    // A draw-to record takes 3 bytes (tag and one point), the others 5 (tag and two points). The
    // loop leaves r on the end tag, which the advance below relies on.
    for (; r[0] != kGlyphEnd; r += r[0] == kGlyphDrawTo ? 3 : 5) {
      // A draw-to starts at the truncated end of the stroke before it, so joined strokes share
      // exactly the same dot.
      const auto from = r[0] == kGlyphDrawTo ? current : dots(r[1], r[2]);
      const auto to = r[0] == kGlyphDrawTo ? dots(r[1], r[2]) : dots(r[3], r[4]);
      out.push_back({from.first, from.second, to.first, to.second, c});
      current = to;
    }
    // The byte after the end tag is the glyph's width, and 2 units of gap follow: a width of 4
    // moves u0 from 0 to 6, or to -6 when mirrored.
    u0 += mirror_x ? -(r[1] + 2) : r[1] + 2;
  }
  PopInsertFrame();
  return out;
}

struct Frame {
  double x, y, z, sx, sy, rotation;
  Point3 base{0.0, 0.0, 0.0};
};

// The upper index 17 must follow the 18 pieces. Neighbours can join into new sequences, and no
// piece holds a zero byte, so c_str() hands over the whole string.
std::string RandomString(std::mt19937& rng) {
  static const char* const pieces[] = {"A",     "W",   "i",    "ROOM 101", "%%d", "%%c",
                                       "%%065", "%%x", "\x86", "\x9d",     " ",   "Mg",
                                       "|",     "%%",  "%%%",  "\x01",     "@#$", "~"};
  std::string s;
  const int n = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<int>(0, 17)(rng)];
  return s;
}

TEST(TextStrokes, AreTheGlyphRecordsThroughTheStepByStepChain) {
  const Frame block{10.25, -3.5, 0.0, 1.0, 1.0, 0.0, {2.0, 1.0, 0.0}};
  const Frame scaled{0.1, 7.0, 2.0, 0.8, 0.8, 0.0, {1.5, 0.25, 0.0}};
  const Frame squashed{-40.0, 2.5, 1.0, 2.0, -1.0, 0.0};
  const Frame turned{-4.0, 2.5, 1.0, 2.0, -1.0, 0.5};
  // Even at the smallest scale, 0.05, 1e12 units are 5e10 dots, far beyond 32 bits, so this case
  // compares how out-of-range points are truncated.
  const Frame far{1e12, -3e11, 0.0, 1.0, 1.0, 0.0};
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    Point3 view{0.0, 0.0, 1.0};
  };
  const std::vector<Case> cases = {
      {"the drawing's own", {}},
      {"a block", {block}},
      {"a scaled block in a block", {block, scaled}},
      {"three scaled blocks", {scaled, squashed, scaled}},
      {"five scaled blocks", {scaled, squashed, scaled, block, squashed}},
      {"more blocks than the chain holds", std::vector<Frame>(8, scaled)},
      {"a turned block", {scaled, turned}},
      {"far away", {far}},
      {"a 3D view", {scaled}, {1, -2, 0.5}},
  };
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> unit(0.0, 1.0), place(-300.0, 300.0);
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300, -0.0, 1e-300};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vexlo_test::TestMachine machine{vexlo_test::BootOptions{}};
    ResetProgramState();
    for (int round = 0; round < 60; ++round) {
      Viewport& v = CurrentViewport();
      v.scale_x = 0.05 + unit(rng) * 40.0;
      v.scale_y = v.scale_x * (round % 2 ? 0.75 : 1.0);
      v.offset_x = place(rng) * 10.0;
      v.offset_y = place(rng) * 10.0;
      v.view_direction = c.view;
      v.is_3d = c.view.x != 0.0 || c.view.y != 0.0;
      SetupView();
      ResetInsertFrames();
      for (const Frame& f : c.frames) {
        PushInsertFrame(f.x, f.y, f.z, f.sx, f.sy, 1.0, f.rotation);
        SetBlockBase(f.base.x, f.base.y, f.base.z);
      }
      Entity.has_extrusion = false;
      Entity.has_thickness = false;
      // Braces evaluate their values left to right, which fixes the order of the random draws;
      // function arguments would not.
      TextCase t{place(rng),
                 place(rng),
                 round % 5 == 0 ? place(rng) : 0.0,
                 0.1 + unit(rng) * 20.0,
                 round % 4 == 1 ? unit(rng) * 7.0 : 0.0,
                 round % 3 == 0 ? 0.2 + unit(rng) * 3.0 : 1.0,
                 std::uniform_int_distribution<int>(0, 3)(rng) * 2,
                 RandomString(rng)};
      // Rounds 9, 19, 29, 39 and 49 take the five odd values in turn as the height, and round 59
      // starts again with the NaN. The next line does the same for x from round 4.
      if (round % 10 == 9) t.height = odd[(round / 10) % 5];
      if (round % 10 == 4) t.x = odd[(round / 10) % 5];
      // Round 17 has a width factor of 1 (17 % 3 is 2), so a height of 6 font units leaves both
      // scales at 1, while the text is still turned (17 % 4 is 1).
      if (round == 17) t.height = 6.0;  // a frame that does not scale
      if (round % 10 == 6) {
        // Across the ends of the dots' range (in the drawing's own frame),
        // the glyphs' columns and rows partly beyond it.
        t.x = (2147483647.0 + v.offset_x) / v.scale_x - t.height;
        // Half a height below the lowest dot, so upright capitals straddle the limit.
        t.y = (-2147483648.0 + v.offset_y) / v.scale_y - 0.5 * t.height;
      }

      const std::vector<Stroke> want = StepByStep(7, t);
      Display.LineOutput = Record;
      Walk.vectors_left = Walk.vector_budget;
      recorded.clear();
      DrawStrokeText(7, t.x, t.y, t.z, t.height, t.string.c_str(), t.rotation, t.width_factor,
                     t.generation);
      ASSERT_EQ(recorded, want) << "round " << round << ": \"" << t.string << "\" at " << t.x
                                << ", height " << t.height << ", rotation " << t.rotation
                                << ", generation " << t.generation;
      FreeInsertFrames();
    }
  }
}

}  // namespace
