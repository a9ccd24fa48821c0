/*
 * Installs the device models that the settings select, and converts the host pointer's screen
 * position to raw tablet units.
 */
#include "pc/devices/devices.h"

#include "pc/core/machine.h"
#include "pc/core/pointer.h"

namespace pc::devices {

int RawUnitsPerPixel() {
  int width = 0, height = 0;
  ScreenPixels(&width, &height);
  // Integer division rounds down: width 1024 gives 31, then 6 units. Very wide screens would reach
  // 0, hence the minimum of 1.
  const int units = width > 0 ? 32766 / width / 5 : 1;
  return units > 0 ? units : 1;
}

void RawPointer(uint32_t* x, uint32_t* y) {
  int width = 0, height = 0, at_x = 0, at_y = 0;
  ScreenPixels(&width, &height);
  ScreenPosition(&at_x, &at_y);
  const uint32_t units = uint32_t(RawUnitsPerPixel());
  *x = uint32_t(at_x) * units;
  *y = uint32_t(height - 1 - at_y) * units;
}

void InstallDevices() {
  InstallSerialPorts();
  if (TheMachine().settings.digitizer) InstallDigitizer();
  if (TheMachine().settings.bus_mouse_line != 0)
    InstallBusMouse(TheMachine().settings.bus_mouse_line);
}

}  // namespace pc::devices
