// font_sheet: draws the whole stroke font large into a PNG file, so that the
// glyph shapes can be looked at and judged side by side.
//
//   font_sheet OUTPUT.png
//
// Every code from 32 to 157 gets a cell with the font grid behind it (the
// baseline, x-height and cap height lines, and the advance), followed by
// sample strings set with the advances the way text is drawn in a drawing.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vexloadi/drawing/stroke_font.h"

using namespace vexloadi;

namespace {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kGridDot{180, 180, 180};
constexpr Rgb kBaselineColour{120, 160, 230};
constexpr Rgb kGuideColour{205, 220, 245};
constexpr Rgb kAdvanceColour{235, 150, 150};
constexpr Rgb kLabelColour{110, 110, 110};
constexpr Rgb kCellBorder{215, 215, 215};

class Image {
 public:
  Image(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, kPaper) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<Rgb>& Pixels() const { return pixels_; }

  // Blends colour into one pixel with the given coverage (0 to 1).
  void Blend(int x, int y, Rgb colour, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0) return;
    coverage = std::min(coverage, 1.0);
    Rgb& p = pixels_[static_cast<size_t>(y) * width_ + x];
    auto mix = [coverage](uint8_t from, uint8_t to) {
      return static_cast<uint8_t>(std::lround(from + (to - from) * coverage));
    };
    p = {mix(p.r, colour.r), mix(p.g, colour.g), mix(p.b, colour.b)};
  }

  // An anti-aliased line with round ends, in pixel coordinates (y down).
  void Line(double x1, double y1, double x2, double y2, double thickness, Rgb colour) {
    const double radius = thickness / 2.0;
    const int left = static_cast<int>(std::floor(std::min(x1, x2) - radius - 1));
    const int right = static_cast<int>(std::ceil(std::max(x1, x2) + radius + 1));
    const int top = static_cast<int>(std::floor(std::min(y1, y2) - radius - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y1, y2) + radius + 1));
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length_squared = dx * dx + dy * dy;
    for (int py = top; py <= bottom; ++py) {
      for (int px = left; px <= right; ++px) {
        const double cx = px + 0.5;
        const double cy = py + 0.5;
        double t = 0.0;
        if (length_squared > 0.0) {
          t = std::clamp(((cx - x1) * dx + (cy - y1) * dy) / length_squared, 0.0, 1.0);
        }
        const double distance = std::hypot(cx - (x1 + t * dx), cy - (y1 + t * dy));
        Blend(px, py, colour, radius + 0.5 - distance);
      }
    }
  }

  void FillRect(int x, int y, int w, int h, Rgb colour) {
    for (int py = y; py < y + h; ++py) {
      for (int px = x; px < x + w; ++px) Blend(px, py, colour, 1.0);
    }
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

int GlyphIndex(unsigned char code) {
  if (code < kStrokeFirstCode || code >= kStrokeFirstCode + kStrokeGlyphCount) return 0;
  return code - kStrokeFirstCode;
}

// Draws one glyph with its origin (font x = 0 on the baseline) at pixel
// (origin_x, origin_y) and `scale` pixels per font unit; returns the pen
// advance in font units.
int DrawGlyph(Image& image, int index, double origin_x, double origin_y, double scale,
              double thickness, Rgb colour) {
  auto px = [&](int gx) { return origin_x + gx * scale; };
  auto py = [&](int gy) { return origin_y - (gy - kBaseline) * scale; };
  const uint8_t* record = StrokeGlyph(index);
  int current_x = 0;
  int current_y = 0;
  // A broken glyph must not run the tool off into memory; no glyph is near this long.
  for (int guard = 0; guard < 256; ++guard) {
    if (record[0] == kGlyphEnd) return record[1] + 2;
    if (record[0] == kGlyphDrawTo) {
      image.Line(px(current_x), py(current_y), px(record[1]), py(record[2]), thickness, colour);
      current_x = record[1];
      current_y = record[2];
      record += 3;
    } else {
      image.Line(px(record[1]), py(record[2]), px(record[3]), py(record[4]), thickness, colour);
      current_x = record[3];
      current_y = record[4];
      record += 5;
    }
  }
  std::fprintf(stderr, "font_sheet: glyph %d has no end record\n", index);
  return 6;
}

// Sets a string the way text is set in a drawing: each glyph after the
// previous one's advance. Takes the %%c, %%d, %%p and %%% sequences.
double DrawString(Image& image, const std::string& text, double origin_x, double origin_y,
                  double scale, double thickness, Rgb colour) {
  double pen = 0.0;
  for (size_t i = 0; i < text.size(); ++i) {
    int index = GlyphIndex(static_cast<unsigned char>(text[i]));
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      const char which = text[i + 2];
      if (which == 'c' || which == 'C') index = 129 - kStrokeFirstCode;
      if (which == 'd' || which == 'D') index = 127 - kStrokeFirstCode;
      if (which == 'p' || which == 'P') index = 128 - kStrokeFirstCode;
      i += 2;
    }
    pen += DrawGlyph(image, index, origin_x + pen * scale, origin_y, scale, thickness, colour);
  }
  return pen;
}

// One cell of the character table: the font grid, the glyph, its code.
void DrawCell(Image& image, int code, int left, int top, double scale) {
  const double origin_x = left + 1.5 * scale;
  const double origin_y = top + 9.0 * scale;  // y = 11 lies one unit below the cell top
  auto px = [&](double gx) { return origin_x + gx * scale; };
  auto py = [&](double gy) { return origin_y - (gy - kBaseline) * scale; };
  const int cell_width = static_cast<int>(9 * scale);
  const int cell_height = static_cast<int>(13 * scale);

  image.FillRect(left, top, cell_width, 1, kCellBorder);
  image.FillRect(left, top, 1, cell_height, kCellBorder);
  image.Line(px(-0.5), py(8), px(6.5), py(8), 1.0, kGuideColour);
  image.Line(px(-0.5), py(10), px(6.5), py(10), 1.0, kGuideColour);
  image.Line(px(-0.5), py(4), px(6.5), py(4), 1.5, kBaselineColour);

  const int index = code - kStrokeFirstCode;
  const uint8_t* record = StrokeGlyph(index);
  while (record[0] != kGlyphEnd) record += record[0] == kGlyphDrawTo ? 3 : 5;
  const int advance = record[1];
  image.Line(px(advance), py(1.5), px(advance), py(11.5), 1.0, kAdvanceColour);

  for (int gy = 2; gy <= 11; ++gy) {
    for (int gx = 0; gx <= 6; ++gx) image.Line(px(gx), py(gy), px(gx), py(gy), 2.5, kGridDot);
  }
  DrawGlyph(image, index, origin_x, origin_y, scale, scale * 0.3, kInk);
  DrawString(image, std::to_string(code), left + 0.3 * scale, top + 12.6 * scale, scale * 0.22, 1.3,
             kLabelColour);
}

bool WritePng(const Image& image, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "font_sheet: cannot write %s\n", path);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.Width(), image.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height(); ++y) {
    const Rgb* row = &image.Pixels()[static_cast<size_t>(y) * image.Width()];
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font_sheet OUTPUT.png\n");
    return 2;
  }
  static_assert(sizeof(Rgb) == 3, "PNG rows are written straight from the pixels");

  constexpr int kColumns = 16;
  constexpr double kCellScale = 10.0;  // pixels per font unit in the table
  const int cell_width = static_cast<int>(9 * kCellScale);
  const int cell_height = static_cast<int>(13 * kCellScale);
  const int rows = (kStrokeGlyphCount + kColumns - 1) / kColumns;
  const int table_height = rows * cell_height;

  const std::vector<std::string> samples = {
      "The quick brown fox jumps over the lazy dog",
      "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
      "0123456789 +-*/=()[]{}<>",
      "DIA %%c 25 %%p0.1 45%%d",
      "!\"#$%&'*,.:;?@\\^_`|~",
      "Hello, World! (x+y)^2 = 3.14; a_b | c",
      "Bl\x86\x62\x91r \x8F\x73\x65 \x92RE \x9B\x6C \x9D\x53TER M\x86l 1:50 R12.5",
  };
  constexpr double kSampleScale = 5.0;
  constexpr double kSmallScale = 2.5;  // about the size text has on a drawing screen
  const int sample_height =
      static_cast<int>(samples.size() * (11 * kSampleScale + 10 * kSmallScale + 20));

  Image image(kColumns * cell_width + 1, table_height + sample_height + 40);
  for (int i = 0; i < kStrokeGlyphCount; ++i) {
    DrawCell(image, i + kStrokeFirstCode, (i % kColumns) * cell_width, (i / kColumns) * cell_height,
             kCellScale);
  }

  double y = table_height + 20 + 11 * kSampleScale;
  for (const std::string& sample : samples) {
    DrawString(image, sample, 20, y, kSampleScale, kSampleScale * 0.3, kInk);
    y += 2 * kSampleScale + 8 * kSmallScale + 8;
    DrawString(image, sample, 20, y, kSmallScale, 1.2, kInk);
    y += 2 * kSmallScale + 9 * kSampleScale + 12;
  }
  return WritePng(image, argv[1]) ? 0 : 1;
}
