/*
 * Turns raw bytes into plot settings and plot file records, and checks settings. Both readers go
 * through a zeroed buffer, so short input leaves the missing tail zero, and neither judges the
 * values. PlotSettingsProblem does that separately and relies on the saturating conversions at the
 * end.
 */
#include "common/plot_records.h"

#include "pc/pc.h"

size_t PlotSettingsFromBytes(const void* bytes, size_t count, PlotSettings* settings) {
  uint8_t raw[sizeof(PlotSettings)] = {};
  size_t got = count < sizeof raw ? count : sizeof raw;
  if (bytes != nullptr && got > 0) std::memcpy(raw, bytes, got);
  std::memcpy(static_cast<void*>(settings), raw, sizeof raw);
  return bytes == nullptr ? 0 : got;
}

// The header is a copy, but the records point into the caller's bytes, which must outlive them.
size_t PlotFileFromBytes(const void* bytes, size_t count, PlotFileHeader* header,
                         const PlotRecord** records) {
  uint8_t raw[sizeof(PlotFileHeader)] = {};
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (b != nullptr) std::memcpy(raw, b, count < sizeof raw ? count : sizeof raw);
  std::memcpy(static_cast<void*>(header), raw, sizeof raw);
  if (b == nullptr || count <= sizeof(PlotFileHeader)) {
    *records = nullptr;
    return 0;
  }
  *records = reinterpret_cast<const PlotRecord*>(b + sizeof(PlotFileHeader));
  // The division drops an incomplete record at the end.
  return (count - sizeof(PlotFileHeader)) / sizeof(PlotRecord);
}

namespace {

bool Positive(double v, double at_most) {
  return std::isfinite(v) && v > 0.0 && v <= at_most;
}

bool Within(double v, double limit) {
  return std::isfinite(v) && v >= -limit && v <= limit;
}

}  // namespace

// Names the first bad setting, or returns null. Sizes and resolutions are checked before being
// multiplied: width 0.004 at resolution 100 gives 0.4, truncates to 0 and is reported.
const char* PlotSettingsProblem(const PlotSettings& s) {
  if (s.printer != kPlotEpson && s.printer != kPlotLaserJet) return "printer";
  if (s.orientation != kPortrait && s.orientation != kLandscape) return "orientation";
  // Calibration factors are ratios of measured lengths: far from 1 they
  // only come from a broken file.
  if (!Positive(s.scale_x, 1000.0) || !Positive(s.scale_y, 1000.0) || s.scale_x < 0.001 ||
      s.scale_y < 0.001)
    return "scale";
  if (!Positive(s.width, kMaxPlotWidthInches) || !Positive(s.height, kMaxPlotHeightInches))
    return "plot area";
  if (s.resolution_x <= 0 || s.resolution_y <= 0 || s.resolution_x > kMaxResolution ||
      s.resolution_y > kMaxResolution)
    return "resolution";
  if (!Within(s.origin_x, kMaxOriginInches) || !Within(s.origin_y, kMaxOriginInches))
    return "plot origin";
  if (s.copies < 1 || s.copies > 99) return "number of copies";
  // A plot area less than a dot across or down.
  if (TruncToInt32(s.width * s.resolution_x) < 1 || TruncToInt32(s.height * s.resolution_y) < 1)
    return "plot area";
  return nullptr;
}

int32_t TruncToInt32(double v) {
  // Only NaN differs from itself; converting it to an integer would be undefined.
  if (v != v) return 0;
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return int32_t(v);
}

int16_t HoldToInt16(int32_t v) {
  return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// Holding at both steps prevents wrapping: 70000.9 becomes 70000, then 32767, not 4464.
int16_t TruncToInt16(double v) {
  return HoldToInt16(TruncToInt32(v));
}
