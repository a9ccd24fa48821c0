// The colour index of CAD drawings as a 256-entry palette, and what each
// colour number of a packet does to a dot.
#include "pc/adi/adi.h"

namespace pc::adi {
namespace {

uint32_t Rgb(int r, int g, int b) {
  return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Hue in degrees, saturation and value from 0 to 1; channels truncated, as
// the published tables of the colour index have them.
uint32_t FromHsv(double hue, double saturation, double value) {
  double high = value * 255.0;
  double low = high * (1.0 - saturation);
  int sector = int(hue / 60.0) % 6;
  double f = hue / 60.0 - int(hue / 60.0);
  double rising = low + (high - low) * f;
  double falling = high - (high - low) * f;
  // Red, green and blue for each sixth of the hue circle.
  const double channels[6][3] = {{high, rising, low},  {falling, high, low}, {low, high, rising},
                                 {low, falling, high}, {rising, low, high},  {high, low, falling}};
  const double* c = channels[sector];
  return Rgb(int(c[0]), int(c[1]), int(c[2]));
}

}  // namespace

std::array<uint32_t, 256> MakePalette() {
  std::array<uint32_t, 256> p{};
  const uint32_t kFirstTen[10] = {
      Rgb(0, 0, 0),   Rgb(255, 0, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 0),     Rgb(0, 255, 255),
      Rgb(0, 0, 255), Rgb(255, 0, 255), Rgb(255, 255, 255), Rgb(128, 128, 128), Rgb(192, 192, 192)};
  for (int i = 0; i < 10; ++i) p[size_t(i)] = kFirstTen[i];
  // 10 to 249: 24 hues 15 degrees apart, each in five shades from bright to
  // dark; the odd numbers are the same shades at half saturation.
  const double kShade[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  for (int i = 10; i < 250; ++i) {
    double hue = (i / 10 - 1) * 15.0;
    double saturation = (i % 2) != 0 ? 0.5 : 1.0;
    p[size_t(i)] = FromHsv(hue, saturation, kShade[(i % 10) / 2]);
  }
  // 250 to 255: six greys from dark to white.
  for (int i = 250; i < 256; ++i) {
    int v = int((0.2 + 0.16 * (i - 250)) * 255.0);
    p[size_t(i)] = Rgb(v, v, v);
  }
  return p;
}

}  // namespace pc::adi
