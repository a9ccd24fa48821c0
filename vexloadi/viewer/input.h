// Reading the viewer's input: the pointing device and the keys, turned into
// a pointer position, a button code and a command code.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// Command codes of the keys. Codes of 101 and more choose from the menu bar:
// (code % 100) % 10 is the title, (code % 100) / 10 the item (0: open the
// title's pull-down).
enum ViewerCode : uint8_t {
  kCodeNone = 0,
  kCodeEscape = 1,
  kCodeMaximize = 2,
  kCodePreviousFile = 3,
  kCodeNextFile = 4,
  kCodeViewport1 = 5,  // to 8 for viewport 4
  kCodeFiles = 101,
  kCodeOptions = 102,
  kCodeUtility = 103,
  kCodeCamera = 112,
  kCodeBlocks = 122,
  kCodeLayers = 132,
  kCodePlot = 142,
  kCodeViewports = 152,
};

// Button codes: -1 nothing happened, 0 the position changed, 1 the second
// button or Home, 4 the pick button or Enter.
constexpr int16_t kButtonNothing = -1;
constexpr int16_t kButtonMoved = 0;
constexpr int16_t kButtonSecond = 1;
constexpr int16_t kButtonPick = 4;

// One reading of the input. x and y (device dots) are kept between
// readings.
struct PointerEvent {
  int16_t x = 0;
  int16_t y = 0;
  int16_t button = kButtonNothing;
  uint8_t code = kCodeNone;
  uint8_t cancel = 0;
};

// The viewer's pointer.
extern void ReadPointer(PointerEvent& event, bool ignoreCommands, bool acceptDigits);
// Interprets the waiting key.
void MapKey(PointerEvent& event);
void SetPointerBounds(int maxX, int maxY, bool resetLayout);

}  // namespace vexloadi
