#include "vexloadi/startup/settings.h"

const char* ProgramPath = nullptr;
uint16_t AdaptorCode = 0;
int16_t MouseCode = 0;
uint8_t PointingDeviceKind = 0;
uint8_t AcadMode = 0;
uint16_t AdiVector = 0x7A;
uint16_t ScreenConfig = 0x8077;
uint16_t HighlightAttr = 0x1E;
uint16_t SavedCursorShape = 0x0607;
char* StartDirectory = nullptr;
uint8_t CurrentDrive = 3;
