// Starting and stopping the pointing devices.
#pragma once

#include <cstdint>

namespace vexloadi {

struct PointerState {
  // 0: nothing installed; 0xFF: the DOS mouse driver.
  uint8_t mouse_mode = 0;
  // Device units per pointer step of a digitizer or tablet, and mickeys per
  // step of a mouse.
  int step_x = 10, step_y = 10;
  int ratio_x = 24, ratio_y = 16;

  // Back to the state before start-up (tests).
  void Reset() { *this = PointerState{}; }
};

extern PointerState Pointer;

void StartDigitizer();
void EndDigitizer();
void SetDigitizerStep(int sx, int sy);
void StartTablet(int port);
void SetMouseRatio(int rx, int ry);

}  // namespace vexloadi
