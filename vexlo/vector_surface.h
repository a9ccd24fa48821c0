// The cairo side of the export writer, built as the module vexlo-cairo.so
// beside the program and loaded only when a vector surface is opened: a run
// that writes no SVG, PDF or image (info, the catalogue, a PNG of the
// viewer's picture) loads neither cairo nor its libraries.
#pragma once

#include <cstdint>
#include <string>

#include "vexlo/vector_writer.h"

namespace vexlo {

// One file the module writes; only the module knows what it holds.
struct SurfaceFile;

// What the module gives the writer. The writer clips; the surface gets the
// canvas's dots already inside it. begin makes the file (null, with the
// reason, when it cannot), end finishes and frees it.
struct VectorSurface {
  SurfaceFile* (*begin)(Format format, const std::string& path, int canvas_width, int canvas_height,
                        const Page& page, const Look& look, const uint32_t* palette,
                        std::string* error);
  void (*line)(SurfaceFile* file, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
  void (*clear)(SurfaceFile* file);
  bool (*end)(SurfaceFile* file, bool keep, std::string* error);
};

using VectorSurfaceFunction = const VectorSurface* (*)();
constexpr const char kVectorSurfaceSymbol[] = "VexloVectorSurface";

}  // namespace vexlo

extern "C" const vexlo::VectorSurface* VexloVectorSurface();
