// The host side of LPT1: where its bytes go (VEXLO_LPT1). Only pc/ includes
// this header.
#pragma once

#include <cstdint>
#include <string>

#include "pc/boundary.h"

namespace pc::detail {

// Installs the BIOS printer service at 17h for the machine's settings.
void InstallPrinter(const std::string& lpt1_setting);
// Sends what is buffered, closes the file or waits for the command; at the
// machine's end.
void ClosePrinter();

}  // namespace pc::detail
