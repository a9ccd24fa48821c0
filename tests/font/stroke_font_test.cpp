// The stroke font is a table typed by hand: these tests hold it to the record
// format, to the advances that fix every string's width, and to the shapes of
// the grid (baseline, x-height, cap height, descenders).
#include "vexloadi/drawing/stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace vexloadi;

namespace {

// The longest glyph is well under this; a walk that gets here has lost its end record.
constexpr int kMaxGlyphBytes = 256;

struct Segment {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

struct ParsedGlyph {
  std::string error;  // empty when the glyph is well formed
  int advance = -1;
  std::vector<Segment> segments;
  int min_x = 99, max_x = -1, min_y = 99, max_y = -1;
};

bool OnGrid(int x, int y) {
  return x >= 0 && x <= 6 && y >= 2 && y <= 11;
}

ParsedGlyph Parse(const uint8_t* glyph) {
  ParsedGlyph parsed;
  int current_x = 0;
  int current_y = 0;
  bool first = true;
  std::set<std::tuple<int, int, int, int>> seen;
  auto add = [&](int x1, int y1, int x2, int y2) {
    if (!OnGrid(x1, y1) || !OnGrid(x2, y2)) {
      parsed.error = "point off the grid";
      return;
    }
    if (x1 == x2 && y1 == y2) {
      parsed.error = "vector of zero length";
      return;
    }
    // The same vector twice costs the plotter a pass and darkens the line.
    const auto a = std::make_pair(x1, y1), b = std::make_pair(x2, y2);
    const auto key = std::minmax(a, b);  // references into a and b, which outlive it
    if (!seen.insert({key.first.first, key.first.second, key.second.first, key.second.second})
             .second) {
      parsed.error = "vector drawn twice";
      return;
    }
    parsed.segments.push_back({x1, y1, x2, y2});
    parsed.min_x = std::min({parsed.min_x, x1, x2});
    parsed.max_x = std::max({parsed.max_x, x1, x2});
    parsed.min_y = std::min({parsed.min_y, y1, y2});
    parsed.max_y = std::max({parsed.max_y, y1, y2});
  };

  int at = 0;
  while (parsed.error.empty()) {
    if (at >= kMaxGlyphBytes) {
      parsed.error = "no end record";
      break;
    }
    const uint8_t tag = glyph[at];
    if (tag == kGlyphEnd) {
      parsed.advance = glyph[at + 1];
      break;
    }
    if (tag == kGlyphDrawTo) {
      if (first) {
        parsed.error = "glyph opens with a draw-to";
        break;
      }
      add(current_x, current_y, glyph[at + 1], glyph[at + 2]);
      current_x = glyph[at + 1];
      current_y = glyph[at + 2];
      at += 3;
    } else {
      if (tag != (first ? kGlyphStroke : kGlyphLift)) {
        parsed.error = "stroke tag " + std::to_string(tag);
        break;
      }
      add(glyph[at + 1], glyph[at + 2], glyph[at + 3], glyph[at + 4]);
      current_x = glyph[at + 3];
      current_y = glyph[at + 4];
      at += 5;
    }
    first = false;
  }
  return parsed;
}

const uint8_t* GlyphOfCode(int code) {
  return StrokeGlyph(code - kStrokeFirstCode);
}

std::vector<uint8_t> GlyphBytes(int code) {
  const uint8_t* glyph = GlyphOfCode(code);
  std::vector<uint8_t> bytes;
  int at = 0;
  while (glyph[at] != kGlyphEnd && at < kMaxGlyphBytes) at += glyph[at] == kGlyphDrawTo ? 3 : 5;
  bytes.assign(glyph, glyph + at + 2);
  return bytes;
}

bool HasShape(int code) {
  if (code >= 33 && code <= 129) return true;
  for (int nordic : {134, 143, 145, 146, 155, 157}) {
    if (code == nordic) return true;
  }
  return false;
}

// The advances as the design lists them, typed apart from the table.
int ListedAdvance(int code) {
  for (int c : {33, 46, 58, 105, 124}) {
    if (code == c) return 0;
  }
  for (int c : {39, 44, 59, 96, 108}) {
    if (code == c) return 1;
  }
  for (int c : {34, 40, 41, 49, 73, 91, 93, 123, 125, 127}) {
    if (code == c) return 2;
  }
  for (int c : {48, 60, 62, 63, 106, 110}) {
    if (code == c) return 3;
  }
  if (code == 86 || code == 87) return 6;
  return 4;
}

TEST(StrokeFont, EveryGlyphIsWellFormed) {
  for (int code = 32; code <= 157; ++code) {
    const ParsedGlyph glyph = Parse(GlyphOfCode(code));
    EXPECT_EQ(glyph.error, "") << "code " << code;
  }
}

TEST(StrokeFont, AdvancesAreTheListedOnes) {
  for (int code = 32; code <= 157; ++code) {
    EXPECT_EQ(Parse(GlyphOfCode(code)).advance, ListedAdvance(code)) << "code " << code;
  }
}

TEST(StrokeFont, ShapesWhereCoveredAndEmptyGlyphsElsewhere) {
  const std::vector<uint8_t> empty = {0, 4};
  for (int code = 32; code <= 157; ++code) {
    if (HasShape(code)) {
      EXPECT_FALSE(Parse(GlyphOfCode(code)).segments.empty()) << "code " << code;
    } else {
      EXPECT_EQ(GlyphBytes(code), empty) << "code " << code;
    }
  }
}

TEST(StrokeFont, IndexOutsideTheTableGivesTheSpace) {
  const std::vector<uint8_t> space = GlyphBytes(32);
  for (int index : {-1, -32, kStrokeGlyphCount, 1000}) {
    const uint8_t* glyph = StrokeGlyph(index);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(glyph, glyph + 2), space) << "index " << index;
  }
}

TEST(StrokeFont, GivenGlyphsByteForByte) {
  struct Given {
    int code = 0;
    std::vector<uint8_t> bytes;
  };
  // clang-format off
  const Given given[] = {
      {65, {2, 0,4, 0,6,  1, 2,10,  1, 4,6,  1, 4,4,  3, 0,6, 4,6,  0, 4}},
      {46, {2, 0,4, 0,5,  0, 0}},
      {47, {2, 0,4, 4,10,  0, 4}},
      {70, {2, 4,10, 0,10,  1, 0,4,  3, 0,7, 2,7,  0, 4}},
      {127, {2, 0,9, 1,10,  1, 2,9,  1, 1,8,  1, 0,9,  0, 2}},
      {128, {2, 2,10, 2,6,  3, 0,8, 4,8,  3, 0,5, 4,5,  0, 4}},
      {129, {2, 0,6, 0,8,  1, 1,9,  1, 3,9,  1, 4,8,  1, 4,6,  1, 3,5,  1, 1,5,  1, 0,6,
             3, 0,4, 4,10,  0, 4}},
  };
  // clang-format on
  for (const Given& glyph : given) {
    EXPECT_EQ(GlyphBytes(glyph.code), glyph.bytes) << "code " << glyph.code;
  }
}

// The pen advances a + 2, so a glyph that spans 0..a leaves the same two
// units of space before every neighbour.
TEST(StrokeFont, DrawnWidthMatchesAdvance) {
  for (int code = 33; code <= 157; ++code) {
    if (!HasShape(code)) continue;
    const ParsedGlyph glyph = Parse(GlyphOfCode(code));
    EXPECT_EQ(glyph.min_x, 0) << "code " << code;
    EXPECT_EQ(glyph.max_x, glyph.advance) << "code " << code;
  }
}

TEST(StrokeFont, LettersAndDigitsKeepToTheirLines) {
  constexpr int kDescender = 2;
  constexpr int kXHeight = 8;
  constexpr int kCapLine = 10;
  constexpr int kAccent = 11;
  struct Extent {
    int code = 0;
    int min_y = 0;
    int max_y = 0;
  };
  std::vector<Extent> extents;
  for (int code = 'A'; code <= 'Z'; ++code) extents.push_back({code, kBaseline, kCapLine});
  for (int code = '0'; code <= '9'; ++code) extents.push_back({code, kBaseline, kCapLine});
  // i and j carry their dots as high as the ascenders.
  const std::string ascenders = "bdfhijklt";
  const std::string descenders = "gjpqy";
  for (int code = 'a'; code <= 'z'; ++code) {
    const bool up = ascenders.find(static_cast<char>(code)) != std::string::npos;
    const bool down = descenders.find(static_cast<char>(code)) != std::string::npos;
    extents.push_back({code, down ? kDescender : kBaseline, up ? kCapLine : kXHeight});
  }
  extents.push_back({134, kBaseline, kAccent});   // a ring
  extents.push_back({143, kBaseline, kAccent});   // A ring
  extents.push_back({145, kBaseline, kXHeight});  // ae
  extents.push_back({146, kBaseline, kCapLine});  // AE
  extents.push_back({155, kBaseline, kXHeight});  // o slash
  extents.push_back({157, kBaseline, kCapLine});  // O slash

  for (const Extent& extent : extents) {
    const ParsedGlyph glyph = Parse(GlyphOfCode(extent.code));
    EXPECT_EQ(glyph.min_y, extent.min_y) << "code " << extent.code;
    EXPECT_EQ(glyph.max_y, extent.max_y) << "code " << extent.code;
  }
}

}  // namespace
