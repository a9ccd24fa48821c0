/*
 * Lets the user turn the view direction of the current viewport and fits the view again if it
 * changed. CameraDialog turns the direction vector into longitude and latitude in radians, changes
 * these by preset button or typed number, and turns them back into a vector when its loop ends.
 * The number boxes work in degrees: ShowAngle converts for display, while EnterNumber takes
 * radians and returns degrees, which the dialog converts back.
 */
#include "vexloadi/viewer/camera.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/reactions.h"
#include "vexloadi/viewer/dialog.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

namespace {

constexpr double kTiny = 1e-6;

struct Preset {
  const char* label;
  double longitude;
  bool plan;  // PLAN also sets the latitude to 90 degrees
};

// The compass seen from above: [column][row], row 0 at the top (looking
// from the back), column 0 on the left.
const Preset kPresets[3][3] = {
    {{"", 2.3561945, false}, {"LEFT", kPi, false}, {"", -2.3561945, false}},
    {{"BACK", kPi / 2, false}, {"PLAN", 0.0, true}, {"FRNT", -kPi / 2, false}},
    {{"", kPi / 4, false}, {"RGHT", 0.0, false}, {"", -kPi / 4, false}},
};

// Clears rounding noise: the cosine of 90 degrees comes out near 6e-17, and without this PLAN
// would not give exactly 0, 0 for x and y.
double Flush(double v) {
  return std::fabs(v) < kTiny ? 0.0 : v;
}

Rect Cells(int left, int top, int right, int bottom) {
  const Kinit& k = Display.kinit;
  return Rect{int16_t(left * k.pnuxbpc), int16_t(top * k.pnuybpc), int16_t(right * k.pnuxbpc),
              int16_t(bottom * k.pnuybpc)};
}

}  // namespace

void ShowAngle(const Rect& box, double value) {
  char text[24];
  // At least seven characters wide with at most eight significant digits, so half of kPi shows as
  // 90 behind five blanks.
  std::snprintf(text, sizeof text, "%7.8lg", value / kPi * 180.0);
  text[11] = '\0';
  DrawButton(box, text);
}

double EnterNumber(const Rect& box, double value) {
  HideArrow();
  char text[10] = "";
  int length = 0;
  for (;;) {
    DrawButton(box, text);
    const int c = std::toupper(pc::bios::ReadKey() & 0xFF);
    if (c == 8) {
      if (length > 0) text[--length] = '\0';
    } else if (c == 13) {
      break;
    } else if (c == 27) {
      length = 0;
      text[0] = '\0';
      break;
    } else if (length >= 9 || (std::strchr("+-.", c) == nullptr && !(c >= '0' && c <= '9')) ||
               c == 0) {
      // A zero byte, which the BIOS gives for function and arrow keys, needs its own test above,
      // because strchr finds the string's terminator when asked for 0.
      Beep();
    } else {
      text[length++] = char(c);
      text[length] = '\0';
    }
  }
  double result = value / kPi * 180.0;
  if (length > 0) {
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    // The whole text must be a number. For 1-2 strtod stops after the 1, so the old angle is kept,
    // as it is after Escape or an empty entry.
    if (end == text + length) result = typed;
  }
  ShowArrow();
  return result;
}

bool CameraDialog() {
  Viewport& v = CurrentViewport();
  const double x = Flush(v.view_direction.x), y = Flush(v.view_direction.y);
  const double z = Flush(v.view_direction.z);
  double longitude = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  // The clamp keeps a z that rounding has pushed just past 1 from making asin return a NaN.
  double latitude = z == 0.0 ? 0.0 : std::asin(z < -1.0 ? -1.0 : (z > 1.0 ? 1.0 : z));

  const int cw = Display.kinit.pnuxbpc, ch = Display.kinit.pnuybpc;
  Rect list;
  OpenDialog(list, true);
  const int b = list.x0 / cw - 1, c = list.y0 / ch - 1;
  Rect exit = Cells(b + 12, c + 17, b + 22, c + 18);
  DrawButton(exit, "EXIT");
  DrawText("Longitude", b + 4, c + 13, kDialogText, kDialogBackground, 0);
  DrawText("Latitude", b + 4, c + 15, kDialogText, kDialogBackground, 0);
  Rect longitude_box = Cells(b + 14, c + 13, b + 31, c + 14);
  Rect latitude_box = Cells(b + 14, c + 15, b + 31, c + 16);
  ShowAngle(longitude_box, longitude);
  ShowAngle(latitude_box, latitude);
  Rect presets[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int r = 0; r < 3; ++r) {
      // Buttons are 6 cells wide and 3 high with one cell between them, hence the steps of 7 and 4
      // that the hit test below divides by.
      presets[k][r] = Cells(b + 7 + 7 * k, c + 1 + 4 * r, b + 13 + 7 * k, c + 4 + 4 * r);
      DrawButton(presets[k][r], kPresets[k][r].label);
    }
  }
  const Rect preset_area = Cells(b + 7, c + 1, b + 27, c + 12);

  PointerEvent& e = Viewer.pointer;
  e.x = longitude_box.x0;
  e.y = int16_t(latitude_box.y0 - 5);
  MoveArrow(e.x, e.y);
  ShowArrow();
  const int H = Viewports.graphics_height;
  for (bool going = true; going;) {
    ReadPointer(e, true, false);
    // Leaving by a key or cancel does not undo anything: angles typed before still go into the
    // direction below.
    if (e.code != kCodeNone || e.cancel != 0) break;
    Point at;
    // The pointer's y counts upwards and the boxes' y downwards, so it is turned over before the
    // tests.
    SetPoint(&at, e.x, H + ch - e.y);
    if (PointInRect(at, preset_area)) {
      int k = (at.x - preset_area.x0) / (7 * cw), r = (at.y - preset_area.y0) / (4 * ch);
      k = k < 0 ? 0 : (k > 2 ? 2 : k);
      r = r < 0 ? 0 : (r > 2 ? 2 : r);
      const int result = TrackButton(presets[k][r], e);
      // Result 4 takes the preset and closes the dialog, -1 closes it with the angles as they are,
      // and other results keep it open. Only PLAN touches the latitude.
      if (result == 4) {
        longitude = kPresets[k][r].longitude;
        if (kPresets[k][r].plan) latitude = kPi / 2;
        going = false;
      } else if (result == -1) {
        going = false;
      }
    } else if (PointInRect(at, exit)) {
      const int result = TrackButton(exit, e);
      if (result == 4 || result == -1) going = false;
    } else if (e.button == kButtonPick && PointInRect(at, longitude_box)) {
      // Whole turns are dropped and the sign is kept: 450 becomes 90 and -450 becomes -90.
      longitude = std::fmod(EnterNumber(longitude_box, longitude), 360.0) / 180.0 * kPi;
      ShowAngle(longitude_box, longitude);
    } else if (e.button == kButtonPick && PointInRect(at, latitude_box)) {
      latitude = std::fmod(EnterNumber(latitude_box, latitude), 360.0) / 180.0 * kPi;
      ShowAngle(latitude_box, latitude);
    }
    MoveArrow(e.x, e.y);
  }

  // Longitude -90 with latitude 0 gives 0, -1, 0, the view of the FRNT button. A latitude past 90
  // goes over the pole: 120 looks from the opposite longitude at 60.
  const Point3 direction{Flush(std::cos(latitude) * std::cos(longitude)),
                         Flush(std::cos(latitude) * std::sin(longitude)),
                         Flush(std::sin(latitude))};
  const bool changed = direction.x != v.view_direction.x || direction.y != v.view_direction.y ||
                       direction.z != v.view_direction.z;
  if (changed) FitView(direction.x, direction.y, direction.z);
  HideArrow();
  CloseDialog();
  return changed;
}

}  // namespace vexloadi
