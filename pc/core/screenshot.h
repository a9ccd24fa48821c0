// Screen captures: the text screen as UTF-8 text, graphics as PNG.
#pragma once

#include <string>

#include "pc/boundary.h"
#include "pc/core/machine.h"

namespace pc {

// Writes NAME.txt in text mode, NAME.png in graphics mode; false with the
// reason in `error` when the file cannot be written.
bool CaptureScreen(const std::string& path_without_extension, std::string* error);

// Writes an indexed surface as an indexed-colour PNG with its palette;
// false with a message on failure.
bool WritePng(const std::string& path, const GraphicsSurface& surface, std::string* error);

}  // namespace pc
