// Placeholder until the display driver lands: a machine without a driver.
#include "pc/core/machine.h"

namespace pc::detail {
void InstallAdiDriver() {}
}  // namespace pc::detail
