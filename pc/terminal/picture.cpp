#include "pc/terminal/picture.h"

#include <chafa.h>

#include <algorithm>

namespace pc::terminal {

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

Picture::Picture(PictureMode mode, int colours) : mode_(mode), colours_(colours) {
  // Line drawings on black: the block and border shapes follow thin lines
  // best; braille dots and wide characters are left out, as they break up
  // lines and may not be one cell wide everywhere.
  symbols_ = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      symbols_,
      ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_SPACE |
                      CHAFA_SYMBOL_TAG_DIAGONAL | CHAFA_SYMBOL_TAG_SEXTANT));
  chafa_symbol_map_remove_by_tags(
      symbols_, ChafaSymbolTags(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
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
    canvas_ = chafa_canvas_new(config_);
  }
  rgb_.resize(size_t(surface.width) * size_t(surface.height) * 3);
  const uint8_t* in = surface.pixels;
  uint8_t* out = rgb_.data();
  for (size_t i = 0, n = size_t(surface.width) * size_t(surface.height); i < n; ++i) {
    uint32_t rgb = surface.palette[in[i]];
    *out++ = uint8_t(rgb >> 16);
    *out++ = uint8_t(rgb >> 8);
    *out++ = uint8_t(rgb);
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), surface.width,
                               surface.height, surface.width * 3);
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
  std::string bytes(printed->str, printed->len);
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
