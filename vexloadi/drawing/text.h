// Text, attributes and attribute definitions, drawn with the stroke font.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

void DrawStrokeText(int16_t c, double x, double y, double z, double height, const char* string,
                    double rotation, double width_factor, int generation_flags);

}  // namespace vexloadi
