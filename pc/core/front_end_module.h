// The one entry of a front-end module (vexlo-NAME.so beside the program):
// the program loads the module when that front end is chosen and calls this
// to open it. It gives the opened front end, or null with the reason it
// cannot serve this host (no display, not a terminal) in `why_not`.
#pragma once

#include <string>

#include "pc/boundary.h"
#include "pc/core/machine.h"

extern "C" pc::FrontEnd* VexloOpenFrontEnd(const pc::Settings& settings, std::string* why_not);

namespace pc {

using OpenFrontEndFunction = decltype(&VexloOpenFrontEnd);
constexpr const char* kOpenFrontEndSymbol = "VexloOpenFrontEnd";

}  // namespace pc
