// The records shared by the viewer and the plot program: layout pinned, read
// from bytes however short, and the check that keeps nonsense settings from
// being plotted with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "common/plot_records.h"
#include "vexlo2/vexlo2.h"

namespace {

// Checks the byte layout that PlotRecord and PlotSettings share with their files, then the
// functions that guard against bad contents. Settings pass two stages: PlotSettingsFromBytes fills
// a record from raw bytes of whatever length, and PlotSettingsProblem names a setting unfit for
// plotting or returns null. The truncating conversions come last, tried with values their integer
// types cannot hold.
TEST(PlotRecords, LayoutIsThatOfTheFiles) {
  EXPECT_EQ(offsetof(PlotRecord, x1), 0u);
  EXPECT_EQ(offsetof(PlotRecord, y1), 2u);
  EXPECT_EQ(offsetof(PlotRecord, x2), 4u);
  EXPECT_EQ(offsetof(PlotRecord, y2), 6u);
  // The fields are packed: printer takes byte 10 and scale_x starts at the odd offset 11. A field
  // widened in the middle would shift those behind it and misread existing files.
  const struct {
    size_t offset, expected;
  } fields[] = {
      {offsetof(PlotSettings, printer), 10},       {offsetof(PlotSettings, scale_x), 11},
      {offsetof(PlotSettings, scale_y), 19},       {offsetof(PlotSettings, origin_x), 27},
      {offsetof(PlotSettings, origin_y), 35},      {offsetof(PlotSettings, width), 43},
      {offsetof(PlotSettings, height), 51},        {offsetof(PlotSettings, orientation), 59},
      {offsetof(PlotSettings, unused_60), 60},     {offsetof(PlotSettings, unused_62), 62},
      {offsetof(PlotSettings, width_dots), 64},    {offsetof(PlotSettings, height_dots), 66},
      {offsetof(PlotSettings, to_file), 68},       {offsetof(PlotSettings, resolution_x), 69},
      {offsetof(PlotSettings, resolution_y), 71},  {offsetof(PlotSettings, origin_x_dots), 73},
      {offsetof(PlotSettings, origin_y_dots), 75}, {offsetof(PlotSettings, copies), 77},
      {offsetof(PlotSettings, unused_79), 79},
  };
  for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected);
}

TEST(PlotRecords, BytesPastTheEndReadAsZeros) {
  PlotSettings full = vexlo2::InitialSettings();
  PlotSettings s;
  // Twenty bytes cover printer at 10, scale_x at 11 to 18 and one byte of scale_y at 19.
  EXPECT_EQ(PlotSettingsFromBytes(&full, 20, &s), 20u);
  EXPECT_EQ(+s.printer, +full.printer);
  EXPECT_EQ(+s.scale_y, 0.0);  // only its first byte was there
  EXPECT_EQ(+s.resolution_x, 0);
  // Width, resolution and copies are zero as well, so the scale is checked before them.
  EXPECT_STREQ(PlotSettingsProblem(s), "scale");
  EXPECT_EQ(PlotSettingsFromBytes(nullptr, 0, &s), 0u);
  EXPECT_EQ(+s.printer, 0);
  std::string longer(200, '\x01');
  EXPECT_EQ(PlotSettingsFromBytes(longer.data(), longer.size(), &s), 86u);
}

TEST(PlotRecords, NonsenseSettingsAreNamed) {
  // NAN has its own case because it compares false with any number: a test for values at or below
  // zero would let it by.
  const struct {
    const char* problem;
    std::function<void(PlotSettings&)> spoil;
  } cases[] = {
      {nullptr, [](PlotSettings&) {}},
      {"printer", [](PlotSettings& s) { s.printer = 2; }},
      {"orientation", [](PlotSettings& s) { s.orientation = 7; }},
      {"scale", [](PlotSettings& s) { s.scale_x = 0.0; }},
      {"scale", [](PlotSettings& s) { s.scale_y = -1.0; }},
      {"scale", [](PlotSettings& s) { s.scale_y = NAN; }},
      {"plot area", [](PlotSettings& s) { s.width = 0.0; }},
      {"plot area", [](PlotSettings& s) { s.height = -3.0; }},
      {"plot area", [](PlotSettings& s) { s.width = 37.0; }},
      {"plot area", [](PlotSettings& s) { s.height = INFINITY; }},
      {"plot area", [](PlotSettings& s) { s.width = 0.001; }},  // less than a dot
      {"resolution", [](PlotSettings& s) { s.resolution_x = 0; }},
      {"resolution", [](PlotSettings& s) { s.resolution_y = -75; }},
      {"resolution", [](PlotSettings& s) { s.resolution_y = 30000; }},
      {"plot origin", [](PlotSettings& s) { s.origin_x = 1e9; }},
      {"number of copies", [](PlotSettings& s) { s.copies = 0; }},
  };
  for (const auto& c : cases) {
    // A fresh record for each case keeps the spoiled field the sole reason for the answer.
    PlotSettings s = vexlo2::InitialSettings();
    c.spoil(s);
    const char* problem = PlotSettingsProblem(s);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, nullptr) << problem;
    } else {
      EXPECT_STREQ(problem, c.problem);
    }
  }
}

// Values out of range stop at the nearest limit, so 40000.0 gives 32767; a plain cast would be
// undefined.
TEST(PlotRecords, ConversionsHoldTheirRange) {
  EXPECT_EQ(TruncToInt32(-2.9), -2);
  EXPECT_EQ(TruncToInt32(NAN), 0);
  EXPECT_EQ(TruncToInt32(1e300), INT32_MAX);
  EXPECT_EQ(TruncToInt16(40000.0), INT16_MAX);
  EXPECT_EQ(TruncToInt16(-40000.0), INT16_MIN);
}

}  // namespace
