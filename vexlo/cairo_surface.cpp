/*
 * Draws coloured lines onto an SVG or PDF page or an RGB24 image through cairo, and offers this as
 * a table of four functions reached by one C symbol. Begin makes the state, Line and Clear change
 * it, and End frees it, so the pointer is dead after End. Lines gather in cairo's current path
 * while their colour stays the same; Stroke paints them when it changes. Cairo writes SVG and PDF
 * itself, while a PNG is written only in End, from the finished image.
 */
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "vexlo/vector_surface.h"

namespace vexlo {

// One file being written: what begin makes, the other calls are handed, and
// end frees.
struct SurfaceFile {
  // There is no destructor that releases these two: End does it, or Begin when it fails.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Format format = Format::kSvg;
  std::string path;
  Page page;
  Look look;
  // The picture's size over the canvas's: 320 units across 640 dots make 0.5.
  double dot_x = 1.0, dot_y = 1.0;  // page units per dot
  int canvas_height = 0;
  uint32_t palette[256] = {};
  // The path being built: lines of one colour, stroked together.
  int16_t colour = -1;
  // While has_end is set, end_x and end_y are cairo's current point, so a line starting there can
  // go on without a new move.
  bool has_end = false;
  double end_x = 0.0, end_y = 0.0;
  int segments = 0;
};

namespace {

// Paths longer than this are stroked at once: cairo's cost grows with them.
constexpr int kSegmentsPerStroke = 4096;

// Paints the gathered lines with the source set at this moment. cairo_stroke also empties the
// path, so the count and the end point are reset with it.
void Stroke(SurfaceFile& writer) {
  if (writer.segments > 0) cairo_stroke(writer.cr);
  writer.segments = 0;
  writer.has_end = false;
}

void SetColour(SurfaceFile& writer, int16_t colour) {
  // Cairo looks at the source only when it strokes, so the waiting lines must be painted before
  // the new colour is set.
  Stroke(writer);
  writer.colour = colour;
  if (writer.look.mono) {
    cairo_set_source_rgb(writer.cr, 0.0, 0.0, 0.0);
    return;
  }
  // The drawing colours of the index; anything else draws white, as the
  // display does.
  const uint32_t rgb = writer.palette[colour >= 0 && colour <= 255 ? colour : 7];
  // Each byte becomes a share of one: 0xFF8000 gives 1.0, about 0.502 and 0.0.
  cairo_set_source_rgb(writer.cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void PaintBackground(SurfaceFile& writer) {
  // The save and restore bring back the pen's source, which the background colour replaces in
  // between.
  cairo_save(writer.cr);
  if (writer.look.mono)
    cairo_set_source_rgb(writer.cr, 1.0, 1.0, 1.0);
  else
    cairo_set_source_rgb(writer.cr, 0.0, 0.0, 0.0);
  cairo_paint(writer.cr);
  cairo_restore(writer.cr);
}

// An image surface as an RGB PNG. Written here rather than by cairo: a
// thumbnail is wanted at once, and with rows unfiltered and the fastest
// compression the file costs a fraction of cairo's default.
cairo_status_t WriteImagePng(cairo_surface_t* surface, const std::string& path) {
  // Drawing that cairo still holds back must reach the memory before the dots are read directly.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return CAIRO_STATUS_WRITE_ERROR;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(size_t(width) * 3);
  // libpng reports a later error by jumping back to this setjmp, so one block cleans up after both
  // a failed creation and a failed write. The row is made before it, so that the jump skips no
  // destructor.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return CAIRO_STATUS_WRITE_ERROR;
  }
  png_init_io(png, file);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Cairo's RGB24 dots are native 32-bit words 0x00RRGGBB.
    const auto* dots = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x) {
      // The dot 0x00FF8040 becomes the bytes FF, 80, 40, whatever the machine's byte order.
      row[size_t(x) * 3] = uint8_t(dots[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(dots[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(dots[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show only here.
  return std::fclose(file) == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Returns a handle the caller must give to End, or null with the reason in error. The canvas sizes
// are divisors and must be above zero; palette must hold 256 colours, which are copied.
SurfaceFile* Begin(Format format, const std::string& path, int canvas_width, int canvas_height,
                   const Page& page, const Look& look, const uint32_t* palette,
                   std::string* error) {
  auto file = std::make_unique<SurfaceFile>();
  SurfaceFile& writer = *file;
  writer.format = format;
  writer.path = path;
  writer.page = page;
  writer.look = look;
  writer.dot_x = page.picture_width / double(canvas_width);
  writer.dot_y = page.picture_height / double(canvas_height);
  writer.canvas_height = canvas_height;
  for (int i = 0; i < 256; ++i) writer.palette[i] = palette[i];
  switch (format) {
    case Format::kSvg:
      writer.surface = cairo_svg_surface_create(path.c_str(), page.width, page.height);
      if (page.pixels) cairo_svg_surface_set_document_unit(writer.surface, CAIRO_SVG_UNIT_PX);
      break;
    case Format::kPdf:
      writer.surface = cairo_pdf_surface_create(path.c_str(), page.width, page.height);
      break;
    case Format::kPng:
      // Rounds to whole dots: 199.6 makes 200.
      writer.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(page.width + 0.5),
                                                  int(page.height + 0.5));
      break;
  }
  // Cairo hands back a surface in an error state rather than null, so only its status tells of a
  // failure.
  if (cairo_surface_status(writer.surface) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot write ") + path + ": " +
             cairo_status_to_string(cairo_surface_status(writer.surface));
    cairo_surface_destroy(writer.surface);
    return nullptr;
  }
  writer.cr = cairo_create(writer.surface);
  cairo_set_line_width(writer.cr, page.line_width);
  // Round ends, so that a point (a line of no length) shows as a dot.
  cairo_set_line_cap(writer.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(writer.cr, CAIRO_LINE_JOIN_ROUND);
  PaintBackground(writer);
  return file.release();
}

void Line(SurfaceFile* file, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  SurfaceFile& writer = *file;
  if (colour != writer.colour) SetColour(writer, colour);
  // Dots are the centres of the canvas's cells; y runs down on the page.
  const double px1 = writer.page.left + (x1 + 0.5) * writer.dot_x;
  // With 100 rows, a dot_y of 2 and a top of 0, row 0 lands at 199 and row 99 at 1.
  const double py1 = writer.page.top + (writer.canvas_height - 0.5 - y1) * writer.dot_y;
  const double px2 = writer.page.left + (x2 + 0.5) * writer.dot_x;
  const double py2 = writer.page.top + (writer.canvas_height - 0.5 - y2) * writer.dot_y;
  // Comparing doubles exactly works here, since the same cell goes through the same formula.
  // Joined lines share one subpath and get round joins.
  if (!writer.has_end || writer.end_x != px1 || writer.end_y != py1) {
    // Tested only where a new subpath starts, so a chain of joined lines is not cut and may run
    // past the limit.
    if (writer.segments >= kSegmentsPerStroke) Stroke(writer);
    cairo_move_to(writer.cr, px1, py1);
  }
  cairo_line_to(writer.cr, px2, py2);
  writer.has_end = true;
  writer.end_x = px2;
  writer.end_y = py2;
  ++writer.segments;
}

// Paints the background over what has been drawn; the file and its page stay the same.
void Clear(SurfaceFile* file) {
  SurfaceFile& writer = *file;
  Stroke(writer);
  cairo_new_path(writer.cr);
  PaintBackground(writer);
  writer.colour = -1;
}

// Frees the state whatever the outcome. keep decides only whether a PNG is written; an SVG or PDF
// is finished either way.
bool End(SurfaceFile* file, bool keep, std::string* error) {
  const std::unique_ptr<SurfaceFile> owned(file);
  SurfaceFile& writer = *file;
  Stroke(writer);
  // The context keeps its first error, so one look covers the drawing calls; it has to come before
  // the destroy.
  cairo_status_t status = cairo_status(writer.cr);
  cairo_destroy(writer.cr);
  writer.cr = nullptr;
  if (keep && status == CAIRO_STATUS_SUCCESS && writer.format == Format::kPng)
    status = WriteImagePng(writer.surface, writer.path);
  // Finishing writes out the rest of an SVG or PDF, so the surface's status is read after it. An
  // earlier error is not overwritten.
  cairo_surface_finish(writer.surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(writer.surface);
  cairo_surface_destroy(writer.surface);
  writer.surface = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot write ") + writer.path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

constexpr VectorSurface kSurface = {Begin, Line, Clear, End};

}  // namespace
}  // namespace vexlo

// C linkage gives a plain symbol name that can be looked up at run time. The table is static and
// needs no freeing.
extern "C" const vexlo::VectorSurface* VexloVectorSurface() {
  return &vexlo::kSurface;
}
