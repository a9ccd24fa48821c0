// The two records the viewer and the plot program exchange through files:
// one vector of the plot vector file "$PF.TMP", and the plot settings of the
// plot program's settings file. Packed and little-endian, as the files hold
// them.
#pragma once

#include "pc/pc.h"

static_assert(std::endian::native == std::endian::little,
              "the plot records are read and written as they lie in memory");

#pragma pack(push, 1)
// One straight segment in printer dots: x from the left edge of the plot
// area, y in rows downward from its top edge. Both ends belong to it.
struct PlotRecord {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
};

// The plot file starts with the picture's extent along the paper feed and
// across it, in dots.
struct PlotFileHeader {
  int16_t feed_extent = 0;
  int16_t cross_extent = 0;
};

// The 86-byte settings record. Unused bytes are written back as read.
struct PlotSettings {
  uint8_t unused_0[10] = {};
  uint8_t printer = 0;    // PlotPrinter
  double scale_x = 1.0;   // calibration across the paper
  double scale_y = 1.0;   // calibration along the paper
  double origin_x = 0.0;  // inches from the left
  double origin_y = 0.0;  // inches from the top
  double width = 0.0;     // plot area, inches
  double height = 0.0;
  uint8_t orientation = 0;  // PlotOrientation
  int16_t unused_60 = 0;    // the viewer swaps it with the next in landscape
  int16_t unused_62 = 0;
  int16_t width_dots = 0;  // derived when the file is written
  int16_t height_dots = 0;
  uint8_t to_file = 0;        // 1: the printer data go into a file
  int16_t resolution_x = 0;   // dots per inch across
  int16_t resolution_y = 0;   // dots per inch along the paper
  int16_t origin_x_dots = 0;  // derived
  int16_t origin_y_dots = 0;
  int16_t copies = 1;  // 1-99; the LaserJet takes the low byte
  uint8_t unused_79[7] = {};
};
#pragma pack(pop)

static_assert(sizeof(PlotRecord) == 8, "a plot record is 8 bytes");
static_assert(sizeof(PlotFileHeader) == 4);
static_assert(sizeof(PlotSettings) == 86, "the settings record is 86 bytes");

enum PlotPrinter : uint8_t { kPlotEpson = 0, kPlotLaserJet = 1 };
enum PlotOrientation : uint8_t { kPortrait = 0, kLandscape = 1 };

// Limits of a sound settings record. The settings screen refuses wider
// areas; taller ones or origins further out would not fit the 16-bit dot
// fields at the finest resolution.
constexpr double kMaxPlotWidthInches = 36.0;
constexpr double kMaxPlotHeightInches = 100.0;
// The smallest side of a plot area the settings screen takes: a few dots at
// the coarsest resolution (the Epson's 72 dots per inch down the paper).
constexpr double kMinPlotInches = 0.1;
constexpr double kMaxOriginInches = 100.0;
constexpr int kMaxResolution = 300;

// The settings record from the bytes of a settings file: bytes past the end
// read as zeros. Returns the number of bytes the record got.
size_t PlotSettingsFromBytes(const void* bytes, size_t count, PlotSettings* settings);

// The plot vector file from its bytes: the header (zeros where the file is
// shorter), and the records, as many as whole ones are there. Returns the
// number of records.
size_t PlotFileFromBytes(const void* bytes, size_t count, PlotFileHeader* header,
                         const PlotRecord** records);
// One record out of bytes that need not be aligned; inline, as the plot
// program takes every record of the file once a band.
inline PlotRecord PlotRecordAt(const void* bytes) {
  PlotRecord r;
  std::memcpy(static_cast<void*>(&r), bytes, sizeof r);
  return r;
}

// Bytes of the record that matter: a file shorter than this cannot hold
// settings (the unused tail may be missing).
constexpr size_t kPlotSettingsNeeded = offsetof(PlotSettings, unused_79);

// What is wrong with a settings record, as a few words for a message
// ("the plot area"), or nullptr when it can be plotted with: no size, scale
// or resolution that is zero, negative or not a number, no printer or
// orientation that does not exist, nothing that overflows the dot fields.
const char* PlotSettingsProblem(const PlotSettings& settings);

// A double as a 32-bit integer, truncated toward zero; values beyond the
// range are held at its ends, NaN becomes 0.
int32_t TruncToInt32(double v);
// The same held to 16 bits, for the dot fields of the records.
int16_t TruncToInt16(double v);
int16_t HoldToInt16(int32_t v);
