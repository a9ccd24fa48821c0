/*
 * Shows, moves and hides a crosshair and an arrow that share one stored position, each with its
 * own shown flag. Lines are erased by drawing them again from that position, so it must not change
 * behind a visible cursor. The crosshair also takes its ends from the current viewport, which must
 * be the same when it is erased.
 */
#include "vexloadi/devices/cursor.h"

#include "common/kinit.h"
#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

namespace {

#pragma pack(push, 1)
struct InvertPacket {
  int16_t pfunc = kAdiVector;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t colour = -1;
  int16_t two = 2;
  int16_t zero = 0;
};
#pragma pack(pop)
static_assert(sizeof(InvertPacket) == 16);

// The software arrow: three lines from the tip, pointing up and to the left.
constexpr int kArrowLines[3][2] = {{0, -15}, {15, 0}, {25, -25}};

bool DriverPointer() {
  return (Display.kinit.pefmodes & kAdiOwnPointer) != 0;
}

}  // namespace

void InvertLine(int x1, int y1, int x2, int y2) {
  if (Display.handler == 0) return;
  InvertPacket packet;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  SendAdiPacket(Display.handler, &packet, uint16_t(sizeof packet));
}

void ShowCrosshair() {
  CursorState& c = Pointer.cursor;
  const Viewport& v = CurrentViewport();
  const Point& p = c.CursorPosition;
  InvertLine(v.x0, p.y, v.x1, p.y);
  InvertLine(p.x, v.y0, p.x, v.y1);
  c.crosshair_shown = 1;
}

void MoveCrosshair(int x, int y) {
  CursorState& c = Pointer.cursor;
  const bool shown = c.crosshair_shown != 0;
  // Erase before SetPoint, while the stored position still matches the lines on screen.
  if (shown) ShowCrosshair();
  SetPoint(&c.CursorPosition, x, y);
  if (shown) ShowCrosshair();
}

void HideCrosshair() {
  CursorState& c = Pointer.cursor;
  if (c.crosshair_shown) ShowCrosshair();
  // Cleared last, because the erasing ShowCrosshair call sets the flag to 1.
  c.crosshair_shown = 0;
}

void ShowArrow() {
  CursorState& c = Pointer.cursor;
  const Kinit& k = Display.kinit;
  const Point& p = c.CursorPosition;
  if (DriverPointer()) {
    // Turns y up into y down from the screen top: with piydots 400, pnuybpc 14 and y 100, the row
    // is 314.
    ShowPointer(p.x, k.piydots + k.pnuybpc - p.y);
  } else {
    for (const auto& line : kArrowLines) {
      // The ends are clamped because InvertLine does not clip: at y 10, the -15 end stops at 0.
      InvertLine(p.x, p.y, std::min(p.x + line[0], int(k.pixdots)), std::max(p.y + line[1], 0));
    }
  }
  c.arrow_shown = 1;
}

void MoveArrow(int x, int y) {
  CursorState& c = Pointer.cursor;
  const bool shown = c.arrow_shown != 0;
  if (shown) {
    if (DriverPointer())
      HidePointer();
    else
      ShowArrow();
  }
  SetPoint(&c.CursorPosition, x, y);
  if (shown) ShowArrow();
}

void HideArrow() {
  CursorState& c = Pointer.cursor;
  if (c.arrow_shown) {
    if (DriverPointer())
      HidePointer();
    else
      ShowArrow();
  }
  c.arrow_shown = 0;
}

}  // namespace vexloadi
