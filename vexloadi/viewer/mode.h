// The mode a command cycle of the viewer runs in.
#pragma once

#include "pc/pc.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

// What the current viewport shows: the file kinds' values (FileKind), and a
// block of the drawing in block view.
enum class ViewerMode : int8_t {
  kNoFile = -1,
  kSlide = 0,
  kDrawing = 1,
  kBlockView = 2,
};

// The mode of a viewport that shows a file of this kind.
constexpr ViewerMode ModeOf(FileKind kind) {
  return ViewerMode(int8_t(kind));
}

}  // namespace vexloadi
