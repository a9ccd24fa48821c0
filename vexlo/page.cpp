/*
 * Parses the paper, size and scale texts of the command line and works out canvas and page
 * geometry from them. Paper is held in millimetres, while a page made from it is in points. The
 * parsers return false for text they cannot take; by then ParseSize and ParseScale may already
 * have written to their outputs, so those are to be used only after true. SetTrueScale differs
 * from the rest in changing shared state, the current viewport, and it needs that viewport to hold
 * a usable scale and offset already.
 */
#include "vexlo/page.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/viewports.h"

namespace vexlo {
namespace {

// A positive number that takes the whole text up to `end`.
bool ParseNumber(const std::string& text, double* value) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "12abc" is refused. The finite check refuses "inf", "nan"
  // and overflow such as "1e999", which strtod would accept.
  return end == text.c_str() + text.size() && std::isfinite(*value) && *value > 0.0;
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

bool ParsePaper(const std::string& text, Paper* paper) {
  struct Named {
    const char* name;
    double long_mm, short_mm;
  };
  static const Named kNamed[] = {{"A4", 297.0, 210.0},    {"A3", 420.0, 297.0},
                                 {"A2", 594.0, 420.0},    {"A1", 841.0, 594.0},
                                 {"A0", 1189.0, 841.0},   {"letter", 279.4, 215.9},
                                 {"legal", 355.6, 215.9}, {"tabloid", 431.8, 279.4}};
  // Case is ignored: "a4-PORTRAIT" swaps the sides to 210 x 297.
  for (const Named& n : kNamed) {
    const std::string name = n.name;
    if (strcasecmp(text.c_str(), name.c_str()) == 0) {
      *paper = Paper{n.long_mm, n.short_mm};
      return true;
    }
    if (strcasecmp(text.c_str(), (name + "-portrait").c_str()) == 0) {
      *paper = Paper{n.short_mm, n.long_mm};
      return true;
    }
  }
  // A factor still 0 means no known unit. Both units are two characters long, which the cut of
  // `dims` below relies on.
  double factor = 0.0;
  if (EndsWith(text, "in")) factor = kMillimetresPerInch;
  if (EndsWith(text, "mm")) factor = 1.0;
  if (factor == 0.0) return false;
  const std::string dims = text.substr(0, text.size() - 2);
  const size_t x = dims.find('x');
  double w = 0.0, h = 0.0;
  if (x == std::string::npos || !ParseNumber(dims.substr(0, x), &w) ||
      !ParseNumber(dims.substr(x + 1), &h))
    return false;
  // Room for the margins, and no larger than a PDF page may be (200 inches).
  const double max_mm = 200.0 * kMillimetresPerInch;
  // For "11x17in" this gives 279.4 x 431.8 mm; the limits below are compared in millimetres
  // whatever the unit typed.
  w *= factor;
  h *= factor;
  // Each side must exceed 30 mm, which leaves more than 10 mm for the picture between the two
  // margins. The upper limit is 5080 mm, itself allowed.
  if (w <= 3 * kPaperMarginMm || h <= 3 * kPaperMarginMm || w > max_mm || h > max_mm) return false;
  *paper = Paper{w, h};
  return true;
}

bool ParseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 12) return false;
  // Digits only around the first x, so signs, blanks and a second x are refused. "0x600" gets past
  // this and fails the test for zero at the end.
  for (size_t i = 0; i < text.size(); ++i)
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  *width = std::atoi(text.substr(0, x).c_str());
  *height = std::atoi(text.substr(x + 1).c_str());
  return *width > 0 && *height > 0;
}

bool ParseScale(const std::string& text, double* denominator) {
  // "1:50" gives 50, and "1:0.5" is accepted as an enlargement; "2:1" is refused, since the left
  // side must be 1.
  if (text.size() < 3 || text.compare(0, 2, "1:") != 0) return false;
  return ParseNumber(text.substr(2), denominator);
}

Canvas VectorCanvas(double width, double height) {
  Canvas c;
  c.framebuffer = false;
  // A 420 x 297 shape gives 30000 x 21214 dots. The short side is kept at 2 or more because
  // SetCanvasViewport divides by the height less one.
  if (width >= height) {
    c.width = kVectorCanvasDots;
    c.height = std::max(2, int(std::lround(kVectorCanvasDots * height / width)));
  } else {
    c.height = kVectorCanvasDots;
    c.width = std::max(2, int(std::lround(kVectorCanvasDots * width / height)));
  }
  return c;
}

Page PixelPage(int width, int height) {
  Page p;
  p.width = p.picture_width = width;
  p.height = p.picture_height = height;
  p.line_width = 1.0;
  p.pixels = true;
  return p;
}

Page PaperPage(const Paper& paper) {
  // About 2.835 points a millimetre: A4 landscape becomes 841.9 x 595.3 points, with a picture of
  // 785.2 x 538.6 inside the margins.
  const double k = kPointsPerInch / kMillimetresPerInch;
  Page p;
  p.width = paper.width_mm * k;
  p.height = paper.height_mm * k;
  p.left = p.top = kPaperMarginMm * k;
  p.picture_width = (paper.width_mm - 2 * kPaperMarginMm) * k;
  p.picture_height = (paper.height_mm - 2 * kPaperMarginMm) * k;
  // A fine pen: 0.25 mm.
  p.line_width = 0.25 * k;
  return p;
}

void SetTrueScale(const Canvas& canvas, double picture_width_mm, double paper_mm_per_unit) {
  using namespace vexloadi;
  Viewport& v = CurrentViewport();
  const double half_w = canvas.width / 2.0, half_h = canvas.height / 2.0;
  // The plane point at the canvas's middle, from plane = (dot + offset) / scale. It must be taken
  // before the scale and offsets are overwritten below.
  const double cx = (half_w + v.offset_x) / v.scale_x;
  const double cy = (half_h + v.offset_y) / v.scale_y;
  // Dots per paper millimetre times paper millimetres per unit. With 30000 dots over 277 mm and
  // 0.02 mm a unit (1:50 in millimetres), s is about 2.17 dots a unit.
  const double s = canvas.width / picture_width_mm * paper_mm_per_unit;
  v.scale_x = v.scale_y = v.initial_scale_x = v.initial_scale_y = s;
  // Solves the same relation for the offset, so that (cx, cy) lands on the middle again at the new
  // scale.
  v.offset_x = v.initial_offset_x = TruncateToInt32(s * cx - half_w);
  v.offset_y = v.initial_offset_y = TruncateToInt32(s * cy - half_h);
}

}  // namespace vexlo
