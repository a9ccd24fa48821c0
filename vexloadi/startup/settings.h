// Program-wide settings made at start-up (one instance each).
#pragma once

#include <cstdint>

extern const char* ProgramPath;  // argv[0]
extern uint16_t AdaptorCode;
extern int16_t MouseCode;
extern uint8_t PointingDeviceKind;
extern uint8_t AcadMode;
extern uint16_t AdiVector;      // 0x7A unless /I says otherwise
extern uint16_t ScreenConfig;   // 0x8077, less what /N removes
extern uint16_t HighlightAttr;  // 0x1E, or 0x70 on monochrome adaptors
extern uint16_t SavedCursorShape;
extern char* StartDirectory;  // at most 70 characters, freed at the end
extern uint8_t CurrentDrive;  // 1 = A
