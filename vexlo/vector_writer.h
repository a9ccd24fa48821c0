// The export writer: a line output that clips each vector of the canvas with
// the common clipper and hands it to a cairo surface (SVG, PDF, or a PNG
// image for thumbnails), placed on a page.
#pragma once

#include <cstdint>
#include <string>

#include "vexlo/session.h"

namespace vexlo {

enum class Format { kSvg, kPdf, kPng };

// Where the canvas lands on the page, in the surface's units (points for
// PDF and SVG, pixels for an image): the canvas's dot (0, 0) at its lower
// left corner is at (left, top + height) and the canvas spans width x height.
struct Page {
  double width = 0.0;  // the whole page
  double height = 0.0;
  double left = 0.0;  // the picture on it
  double top = 0.0;
  double picture_width = 0.0;
  double picture_height = 0.0;
  double line_width = 1.0;
  bool pixels = false;  // an SVG's size in pixels, else in points
};

struct Look {
  bool mono = false;  // black lines on white, else the colours on black
};

// One output at a time. Begin opens the surface, the line output draws into
// it, End finishes the file; false with the reason in `error`.
bool BeginVectors(Format format, const std::string& path, const Canvas& canvas, const Page& page,
                  const Look& look, std::string* error);
// The line output routine for Input::Draw.
void VectorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
// Vectors that were (partly) inside the canvas since Begin.
uint64_t VectorsShown();
// Paints the page's background again (a thumbnail drawn a second time).
void ClearVectors();
// Finishes the file (an image is written as PNG here), or with `keep`
// false only lets the surface go.
bool EndVectors(bool keep, std::string* error);

}  // namespace vexlo
