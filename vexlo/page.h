// Paper, sizes and scales of an export: what the command line says, turned
// into a canvas of device dots and a page to put it on.
#pragma once

#include <string>

#include "vexlo/session.h"
#include "vexlo/vector_writer.h"

namespace vexlo {

constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;
// The margin kept free around a picture on paper.
constexpr double kPaperMarginMm = 10.0;
// The long side of a vector canvas: a dot is 1/30,000 of the picture.
constexpr int kVectorCanvasDots = 30000;

struct Paper {
  double width_mm = 0.0;
  double height_mm = 0.0;
};

// "A4", "A3", "letter" (landscape; "-portrait" after the name turns them),
// or "WxHin" / "WxHmm"; false when it is none of them.
bool ParsePaper(const std::string& text, Paper* paper);
// "WxH" in whole dots.
bool ParseSize(const std::string& text, int* width, int* height);
// "1:N" with N > 0; the paper length per drawing unit is 1/N of the unit.
bool ParseScale(const std::string& text, double* denominator);

// A canvas of kVectorCanvasDots on its long side with the shape of
// width x height.
Canvas VectorCanvas(double width, double height);

// The page for a picture of `width` x `height` pixels (SVG, no paper).
Page PixelPage(int width, int height);
// The page of a paper, in points, with the picture inside the margins.
Page PaperPage(const Paper& paper);

// Sets the current viewport's scale so that one drawing unit is
// `paper_mm_per_unit` millimetres on a canvas that spans `picture_mm`
// across, about the view-plane point now at the canvas's middle.
void SetTrueScale(const Canvas& canvas, double picture_width_mm, double paper_mm_per_unit);

}  // namespace vexlo
