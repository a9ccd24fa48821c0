// The display driver's interface colours as the viewer uses them.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// The interface colours of the display driver.
constexpr int16_t kMenuBackground = -12;
constexpr int16_t kMenuText = -13;
constexpr int16_t kDialogBackground = -15;
constexpr int16_t kDialogText = -16;
constexpr int16_t kFrameColour = -18;
constexpr int16_t kInvertColour = -1;

}  // namespace vexloadi
