/*
 * Polls the pointing device and the keyboard until something happens and reports it as one
 * PointerEvent. ReadPointer is the loop: it reads the device, looks at a waiting key without
 * taking it, and lets MapKey turn that key into a movement, a button or a command code. Arrow and
 * page keys depend on Pointer.list_mode, which an open list sets, and on Viewer.arrow_step, which
 * lasts between calls.
 */
#include "vexloadi/viewer/input.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/screen_ui.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

namespace {

// The waiting key without taking it (keyboard service 1), or 0.
uint16_t WaitingKey() {
  // The high byte is the scan code and the low byte the character: Enter is 0x1C0D. The zero flag
  // is set when no key waits.
  pc::Regs r;
  r.ax = 0x0100;
  pc::Int86(0x16, r);
  return r.zero() ? 0 : r.ax;
}

int16_t ReadDevice(PointerEvent& e) {
  int16_t buttons = kButtonNothing;
  // With another device kind nothing is read: the position stays and the result is kButtonNothing,
  // which leaves the input to the keyboard.
  switch (Startup.PointingDeviceKind) {
    case PointingDevice::kAdiDigitizer:
      ReadDigitizer(&e.x, &e.y, &buttons, true);
      break;
    case PointingDevice::kTabletCom1:
    case PointingDevice::kTabletCom2:
      ReadTablet(&e.x, &e.y, &buttons, true);
      break;
    case PointingDevice::kMouse:
      ReadMouse(&e.x, &e.y, &buttons);
      break;
  }
  return buttons;
}

int16_t Clamp(int v, int lo, int hi) {
  return int16_t(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace

// Needs a waiting key: with none, the default case would stop in ReadKey. Keys with keep set stay
// in the buffer, and ReadPointer flushes them at its end.
void MapKey(PointerEvent& e) {
  const uint16_t key = WaitingKey();
  const int ch = Display.kinit.pnuybpc;
  const int16_t* bounds = Viewer.pointer_bounds;
  bool keep = true;
  switch (key) {
    case 0x011B:
      e.code = kCodeEscape;
      e.button = kButtonMoved;
      break;
    case 0x3F00:
      e.code = kCodeMaximize;
      keep = false;
      break;
    case 0x4100:
      e.code = kCodePreviousFile;
      break;
    case 0x4200:
      e.code = kCodeNextFile;
      break;
    case 0x3B00:
    case 0x3C00:
    case 0x3D00:
    case 0x3E00:
      // F1 to F4 have scan codes 0x3B to 0x3E, so F3 gives 5 + 2 = 7, viewport 3.
      e.code = uint8_t(kCodeViewport1 + ((key >> 8) - 0x3B));
      break;
    case 0x1C0D:
      e.button = kButtonPick;
      break;
    case 0x4700:
      e.button = kButtonSecond;
      break;
    case 0x4800:
      e.y = int16_t(e.y + (Pointer.list_mode != kListClosed ? ch : Viewer.arrow_step));
      e.button = kButtonMoved;
      break;
    case 0x5000:
      if (Pointer.list_mode != kListClosed) {
        e.y = int16_t(e.y - ch);
      } else {
        const int y = e.y - Viewer.arrow_step;
        e.y = int16_t(y < 1 ? 1 : y);
      }
      e.button = kButtonMoved;
      break;
    case 0x4B00:
      e.x = Clamp(e.x - Viewer.arrow_step, bounds[0], bounds[2]);
      e.button = kButtonMoved;
      break;
    case 0x4D00:
      e.x = Clamp(e.x + Viewer.arrow_step, bounds[0], bounds[2]);
      e.button = kButtonMoved;
      break;
    case 0x4900:
      // In a list the key just leaves a request that ListDialog carries out and resets. Elsewhere
      // it doubles the step; PgDn halves it down to 1 (5, 2, 1), so an arrow key still moves the
      // pointer.
      if (Pointer.list_mode != kListClosed)
        Pointer.list_mode = kListPageUp;
      else if (Viewer.arrow_step < Viewports.graphics_width)
        Viewer.arrow_step = int16_t(Viewer.arrow_step * 2);
      e.button = kButtonMoved;
      break;
    case 0x5100:
      if (Pointer.list_mode != kListClosed)
        Pointer.list_mode = kListPageDown;
      else if (Viewer.arrow_step >= 2)
        Viewer.arrow_step = int16_t(Viewer.arrow_step / 2);
      e.button = kButtonMoved;
      break;
    case 0x2146:
    case 0x2166:
      e.code = kCodeFiles;
      break;
    case 0x184F:
    case 0x186F:
      e.code = kCodeOptions;
      break;
    case 0x1655:
    case 0x1675:
      e.code = kCodeUtility;
      break;
    case 0x2E43:
    case 0x2E63:
      e.code = kCodeCamera;
      break;
    case 0x3042:
    case 0x3062:
      e.code = kCodeBlocks;
      break;
    case 0x264C:
    case 0x266C:
      e.code = kCodeLayers;
      break;
    case 0x1950:
    case 0x1970:
      e.code = kCodePlot;
      break;
    case 0x2F56:
    case 0x2F76:
      e.code = kCodeViewports;
      break;
    case 0x2E03:
      e.cancel = 1;
      e.button = kButtonMoved;
      break;
    default:
      keep = false;
      break;
  }
  if (!keep) pc::bios::ReadKey();
}

void ReadPointer(PointerEvent& e, bool ignoreCommands, bool acceptDigits) {
  e.code = kCodeNone;
  e.cancel = 0;
  do {
    e.button = ReadDevice(e);
    if (!pc::bios::KeyWaiting()) continue;
    const uint16_t key = WaitingKey();
    // Takes the keys 1 to 8 by scan code and character. Shift-2 (0x0340) is in the range too, so
    // the caller checks the character it gets.
    if (acceptDigits && key >= 0x0231 && key < 0x0A39) {
      pc::bios::ReadKey();
      e.code = uint8_t(key & 0xFF);
    } else {
      MapKey(e);
      // Escape, code 1, passes even here, so that a dialog can be left.
      if (ignoreCommands && e.code >= 2) {
        FlushKeys();
        e.code = kCodeNone;
      }
    }
  } while (e.button < 0 && e.code == kCodeNone && e.cancel == 0);
  if (pc::bios::KeyWaiting()) {
    FlushKeys();
  } else if (Startup.PointingDeviceKind == PointingDevice::kMouse &&
             (e.button == kButtonSecond || e.button == kButtonPick)) {
    // The pick is taken once: wait for the release that follows it (a key
    // ends the wait too, so that a driver that lost the release cannot hold
    // the viewer).
    int16_t x = e.x, y = e.y, buttons = kButtonNothing;
    // Bits 1 and 4 are the two button codes. x and y are local, so the event keeps the position of
    // the pick.
    do {
      ReadMouse(&x, &y, &buttons);
    } while ((buttons < 0 || (buttons & 5) != 0) && !pc::bios::KeyWaiting());
  }
}

void SetPointerBounds(int maxX, int maxY, bool resetLayout) {
  Viewer.pointer_bounds[0] = 0;
  Viewer.pointer_bounds[1] = 0;
  Viewer.pointer_bounds[2] = int16_t(maxX);
  Viewer.pointer_bounds[3] = int16_t(maxY);
  if (resetLayout) SetLayout(1);
}

}  // namespace vexloadi
