#include "pc/terminal/picture.h"

#include <chafa.h>

#include <algorithm>

namespace pc::terminal {
namespace {

// Cells show a drawing as quarters: the block quadrants and halves are in
// every terminal font, and a 2 x 2 grid of dots per cell keeps lines whole
// and text almost legible (finer shapes, sextants and braille, came out
// as blurs of grey or dotted lines in a real terminal).
constexpr int kDotsAcross = 2;
constexpr int kDotsDown = 2;
constexpr int kSymbolTags =
    CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE;

}  // namespace

PictureMode DetectPictureMode() {
  gchar** environment = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  g_strfreev(environment);
  PictureMode mode = PictureMode::kCells;
  if (info != nullptr) {
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
      mode = PictureMode::kKitty;
    } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
      mode = PictureMode::kSixels;
    }
    chafa_term_info_unref(info);
  }
  return mode;
}

const char* PictureModeName(PictureMode mode) {
  switch (mode) {
    case PictureMode::kSixels:
      return "sixels";
    case PictureMode::kKitty:
      return "kitty";
    default:
      return "cells";
  }
}

bool PictureModeNamed(const std::string& name, PictureMode* mode) {
  for (PictureMode m : {PictureMode::kCells, PictureMode::kSixels, PictureMode::kKitty}) {
    if (name == PictureModeName(m)) {
      *mode = m;
      return true;
    }
  }
  return false;
}

void ReduceKeepingLines(const GraphicsSurface& surface, int width, int height,
                        std::vector<uint8_t>* out) {
  out->assign(size_t(width) * size_t(height), 0);
  struct Count {
    uint8_t index;
    int count;
  };
  Count counts[16];
  for (int y = 0; y < height; ++y) {
    int y0 = y * surface.height / height, y1 = std::max(y0 + 1, (y + 1) * surface.height / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * surface.width / width, x1 = std::max(x0 + 1, (x + 1) * surface.width / width);
      int distinct = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = surface.pixels + size_t(sy) * size_t(surface.width);
        for (int sx = x0; sx < x1; ++sx) {
          uint8_t v = row[sx];
          int k = 0;
          while (k < distinct && counts[k].index != v) ++k;
          if (k == distinct) {
            if (distinct == 16) continue;
            counts[distinct++] = {v, 0};
          }
          ++counts[k].count;
        }
      }
      // The ground is the most frequent colour; anything else in the block
      // is a line or a mark, and the most frequent of those wins.
      int ground = 0;
      for (int k = 1; k < distinct; ++k) {
        if (counts[k].count > counts[ground].count) ground = k;
      }
      int mark = -1;
      for (int k = 0; k < distinct; ++k) {
        if (k != ground && (mark < 0 || counts[k].count > counts[mark].count)) mark = k;
      }
      (*out)[size_t(y) * size_t(width) + size_t(x)] = counts[mark >= 0 ? mark : ground].index;
    }
  }
}

Picture::Picture(PictureMode mode, int colours) : mode_(mode), colours_(colours) {
  symbols_ = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols_, ChafaSymbolTags(kSymbolTags));
  // Chafa writes the image sequences of its own terminal database; the
  // fallback entry has them all.
  gchar** environment = g_get_environ();
  term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  g_strfreev(environment);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

Picture::~Picture() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  if (config_ != nullptr) chafa_canvas_config_unref(config_);
  if (term_info_ != nullptr) chafa_term_info_unref(term_info_);
  if (symbols_ != nullptr) chafa_symbol_map_unref(symbols_);
}

Placement Picture::Fit(int width, int height, int columns, int rows, int cell_width,
                       int cell_height) {
  if (cell_width <= 0 || cell_height <= 0) {
    cell_width = kDefaultCellWidth;
    cell_height = kDefaultCellHeight;
  }
  // An image that reaches the bottom row scrolls the screen when the
  // cursor moves on past it: images keep one row free.
  if (mode_ != PictureMode::kCells && rows > 1) --rows;
  int fit_columns = std::max(columns, 1), fit_rows = std::max(rows, 1);
  float font_ratio = float(cell_width) / float(cell_height);
  chafa_calc_canvas_geometry(width, height, &fit_columns, &fit_rows, font_ratio, TRUE, FALSE);
  fit_columns = std::clamp(fit_columns, 1, std::max(columns, 1));
  fit_rows = std::clamp(fit_rows, 1, std::max(rows, 1));
  Placement p;
  p.columns = fit_columns;
  p.rows = fit_rows;
  p.left = (columns - fit_columns) / 2;
  p.top = (rows - fit_rows) / 2;
  if (mode_ == PictureMode::kKitty) {
    // The terminal scales a kitty image to its cells: it is sent no larger
    // than the framebuffer.
    cell_width = std::max(1, std::min(cell_width, width / fit_columns));
    cell_height = std::max(1, std::min(cell_height, height / fit_rows));
  }
  if (!(p == placement_) || cell_width != cell_width_ || cell_height != cell_height_) {
    placement_ = p;
    cell_width_ = cell_width;
    cell_height_ = cell_height;
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    canvas_ = nullptr;
  }
  return p;
}

ChafaCanvas* Picture::Canvas(const GraphicsSurface& surface) {
  if (canvas_ == nullptr) {
    if (config_ != nullptr) chafa_canvas_config_unref(config_);
    config_ = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config_, placement_.columns, placement_.rows);
    chafa_canvas_config_set_cell_geometry(config_, cell_width_, cell_height_);
    switch (mode_) {
      case PictureMode::kSixels:
        chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_SIXELS);
        break;
      case PictureMode::kKitty:
        chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_KITTY);
        break;
      case PictureMode::kCells:
        chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_SYMBOLS);
        chafa_canvas_config_set_symbol_map(config_, symbols_);
        // The sixteen colours are the user's own theme: the picture keeps
        // to the fixed part of the 256 where there is one.
        chafa_canvas_config_set_canvas_mode(config_, colours_ >= 256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                     : colours_ >= 16 ? CHAFA_CANVAS_MODE_INDEXED_16
                                                     : colours_ >= 8  ? CHAFA_CANVAS_MODE_INDEXED_8
                                                                      : CHAFA_CANVAS_MODE_FGBG);
        break;
    }
    chafa_canvas_config_set_dither_mode(config_, CHAFA_DITHER_MODE_NONE);
    // The drawing's own colours, unblended: no contrast stretching, and a
    // cell's two colours are the ones its dots have.
    chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
    chafa_canvas_config_set_color_extractor(config_, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    canvas_ = chafa_canvas_new(config_);
  }
  // Cells show only a few dots each: the framebuffer is first reduced to
  // those dots so that a line one pixel wide is not averaged away.
  int width = surface.width, height = surface.height;
  const uint8_t* indices = surface.pixels;
  if (mode_ == PictureMode::kCells) {
    width = std::min(width, placement_.columns * kDotsAcross);
    height = std::min(height, placement_.rows * kDotsDown);
    ReduceKeepingLines(surface, width, height, &reduced_);
    indices = reduced_.data();
  }
  // Four bytes a pixel: chafa misreads rows of three-byte pixels whose
  // length is no multiple of four.
  rgb_.resize(size_t(width) * size_t(height) * 4);
  uint8_t* out = rgb_.data();
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    uint32_t rgb = surface.palette[indices[i]];
    *out++ = uint8_t(rgb >> 16);
    *out++ = uint8_t(rgb >> 8);
    *out++ = uint8_t(rgb);
    *out++ = 0xFF;
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgb_.data(), width, height,
                               width * 4);
  return canvas_;
}

void Picture::DrawCells(const GraphicsSurface& surface, CellGrid* grid) {
  ChafaCanvas* canvas = Canvas(surface);
  if (grid->width != placement_.columns || grid->height != placement_.rows) {
    *grid = CellGrid(placement_.columns, placement_.rows);
  }
  bool monochrome = colours_ < 8;
  for (int row = 0; row < placement_.rows; ++row) {
    for (int column = 0; column < placement_.columns; ++column) {
      Cell& cell = grid->At(column, row);
      gunichar c = chafa_canvas_get_char_at(canvas, column, row);
      cell.character = c < 0x20 ? U' ' : char32_t(c);
      gint foreground = 7, background = 0;
      if (!monochrome)
        chafa_canvas_get_raw_colors_at(canvas, column, row, &foreground, &background);
      cell.foreground = uint8_t(std::clamp(foreground, 0, 255));
      cell.background = uint8_t(std::clamp(background, 0, 255));
      cell.bold = false;
      cell.blink = false;
    }
  }
}

std::string Picture::DrawImage(const GraphicsSurface& surface) {
  ChafaCanvas* canvas = Canvas(surface);
  GString* printed = chafa_canvas_print(canvas, term_info_);
  // A kitty terminal keeps every image it was sent: the last frame goes
  // before the next comes (the protocol's "delete all, data too").
  std::string bytes = mode_ == PictureMode::kKitty ? "\x1B_Ga=d,d=A\x1B\\" : "";
  bytes.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return bytes;
}

bool Picture::CellToPixel(int column, int row, int width, int height, int* x, int* y) const {
  const Placement& p = placement_;
  if (p.columns <= 0 || p.rows <= 0) return false;
  int c = column - p.left, r = row - p.top;
  if (c < 0 || r < 0 || c >= p.columns || r >= p.rows) return false;
  *x = std::min(int((c + 0.5) * width / p.columns), width - 1);
  *y = std::min(int((r + 0.5) * height / p.rows), height - 1);
  return true;
}

}  // namespace pc::terminal
