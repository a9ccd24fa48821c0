// Starting and stopping the pointing devices.
#pragma once

#include <cstdint>

void StartDigitizer();
void EndDigitizer();
void SetDigitizerStep(int sx, int sy);
void StartTablet(int port);
void SetMouseRatio(int rx, int ry);
