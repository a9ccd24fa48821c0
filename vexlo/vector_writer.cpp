/*
 * Clips vectors to the canvas and passes what is left to a cairo module that is loaded at the
 * first BeginVectors. The open file, its clip area and its count of visible vectors sit in one
 * record in the machine, shared by all the calls here. BeginVectors must succeed before VectorLine
 * has any effect, and VectorsShown has to be read before EndVectors, which resets the record.
 */
#include "vexlo/vector_writer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "common/clip.h"
#include "pc/core/machine.h"
#include "vexlo/vector_surface.h"

namespace vexlo {
namespace {

// The file being written, a part of the machine whose drawing goes into it.
struct Writer {
  // Doubles as the open flag: drawing, clearing and ending do nothing with the file while this is
  // null.
  const VectorSurface* surface = nullptr;  // while a file is open
  SurfaceFile* file = nullptr;
  ClipRectangle clip;
  uint64_t shown = 0;
};

Writer& TheWriter() {
  return pc::TheMachine().Part<Writer>();
}

// The module beside the program (the program's own folder, as the front-end
// modules are found); it stays loaded to the end of the process.
const VectorSurface* LoadSurface(std::string* error) {
  // Only a success is remembered, so after a failed load the next call tries again.
  static const VectorSurface* loaded = nullptr;
  if (loaded != nullptr) return loaded;
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    *error = "cannot find the program's own folder for vexlo-cairo.so";
    return nullptr;
  }
  std::string path(self, size_t(n));
  // Keeps the last slash: /opt/v/vexlo becomes /opt/v/vexlo-cairo.so.
  path = path.substr(0, path.rfind('/') + 1) + "vexlo-cairo.so";
  // RTLD_NOW resolves the module's functions here, so a missing one is an error message now and
  // not a crash in the middle of a drawing.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    *error = "cannot load " + path + ": " + dlerror();
    return nullptr;
  }
  auto get = reinterpret_cast<VectorSurfaceFunction>(dlsym(module, kVectorSurfaceSymbol));
  if (get == nullptr) {
    *error = path + " is not vexlo's cairo writer: " + dlerror();
    return nullptr;
  }
  loaded = get();
  return loaded;
}

}  // namespace

bool BeginVectors(Format format, const std::string& path, const Canvas& canvas, const Page& page,
                  const Look& look, std::string* error) {
  Writer& writer = TheWriter();
  // Cleared first, so a failed begin leaves no file open and a count of zero. A file still open
  // would be forgotten without being finished: end it before beginning another.
  writer = Writer{};
  const VectorSurface* surface = LoadSurface(error);
  if (surface == nullptr) return false;
  // The edges are inclusive: a canvas 960 dots wide clips to 0 through 959.
  writer.clip = ClipRectangle{0, 0, int16_t(canvas.width - 1), int16_t(canvas.height - 1)};
  uint32_t palette[256];
  const uint32_t* machine = pc::MachineExists() ? pc::TheMachine().graphics.palette : nullptr;
  for (int i = 0; i < 256; ++i) palette[i] = machine ? machine[i] : 0xFFFFFF;
  writer.file =
      surface->begin(format, path, canvas.width, canvas.height, page, look, palette, error);
  if (writer.file == nullptr) return false;
  writer.surface = surface;
  return true;
}

void VectorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  Writer& writer = TheWriter();
  if (writer.surface == nullptr) return;
  // A shared bit means both ends lie beyond the same edge, so nothing can be visible. A vector
  // passing a corner may share none and still miss, which ClipLine decides.
  if ((RegionCode(writer.clip, x1, y1) & RegionCode(writer.clip, x2, y2)) != 0) return;
  if (!ClipLine(writer.clip, x1, y1, x2, y2)) return;
  ++writer.shown;
  writer.surface->line(writer.file, x1, y1, x2, y2, colour);
}

uint64_t VectorsShown() {
  return TheWriter().shown;
}

void ClearVectors() {
  Writer& writer = TheWriter();
  if (writer.surface == nullptr) return;
  writer.surface->clear(writer.file);
  writer.shown = 0;
}

bool EndVectors(bool keep, std::string* error) {
  Writer& writer = TheWriter();
  if (writer.surface == nullptr) return false;
  const VectorSurface* surface = writer.surface;
  SurfaceFile* file = writer.file;
  // The record is emptied before the surface finishes, so the writer is closed even when finishing
  // fails.
  writer = Writer{};
  return surface->end(file, keep, error);
}

}  // namespace vexlo
