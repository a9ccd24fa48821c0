/*
 * Runs the text row above the graphics area as a menu. ShowMenuBar has to run first, since it sets
 * the title columns that hit testing and the pull-downs use. MenuBar then turns pointer events, or
 * command codes from 101 up, into a title and an item, asks PullDown for the item when none is
 * given, and hands it to OptionsItem or UtilityItem. Results go back to the caller through redraw
 * and code, and a nonzero code after an action ends the bar's loop. Pointer y grows upwards while
 * text rows count downwards, so PullDown flips y with LayoutHeight.
 */
#include "vexloadi/viewer/menu.h"

#include "pc/pc.h"
#include "vexloadi/devices/cursor.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/plot/plot_run.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/viewer/camera.h"
#include "vexloadi/viewer/handoff.h"
#include "vexloadi/viewer/layout.h"
#include "vexloadi/viewer/lists.h"
#include "vexloadi/viewer/screen_ui.h"
#include "vexloadi/viewer/viewer.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

namespace {

// The blanks count as part of a title. The widths 5, 7, 9 and 9 put the titles at columns 0, 5, 12
// and 21, and the last one ends at 30.
const char* const kTitles[4] = {" ESC ", " FILES ", " OPTIONS ", " UTILITY "};
// The order is tied to the case numbers in OptionsItem, which count from 1, and to the item digit
// of the menu command codes.
const char* const kOptionItems[5] = {"CAMERA", "BLOCKS", "LAYERS", "PLOT", "VPORTS"};
const char* const kUtilityItems[4] = {"ACAD", "COPY", "DELETE", "RENAME"};
constexpr int kStatusColumn = 35;

// An empty name stands in when the position is out of range or no block table is loaded, so the
// status text can be written at any time.
const char* BlockViewName() {
  const int i = Viewer.block_view_position;
  return i >= 0 && i < Drawing.block_table_size && Drawing.blocks != nullptr
             ? Drawing.blocks[i].name
             : "";
}

// The values index kTitles and title_columns, and are also the last digit of a menu command code.
enum Title { kTitleEscape = 0, kTitleFiles = 1, kTitleOptions = 2, kTitleUtility = 3 };

int Row() {
  return Display.AcadTopRows;
}

void DrawTitle(int title, bool highlighted) {
  DrawText(kTitles[title], Viewer.title_columns[title], Row(), kMenuText, kMenuBackground,
           highlighted ? 1 : 0);
}

void ClearRowFrom(int column) {
  const Kinit& k = Display.kinit;
  const int y = Row() * k.pnuybpc;
  FillBox(column * k.pnuxbpc, y, k.pnuxchars * k.pnuxbpc - 1, y + k.pnuybpc - 1, kMenuBackground);
}

// The title whose columns hold the pointer, or -1 right of the last.
int TitleAt(int x) {
  const int column = x / Display.kinit.pnuxbpc;
  for (int t = 0; t < 4; ++t) {
    // The column where a title starts still belongs to the title on its left: column 12 is FILES,
    // column 13 is OPTIONS, and from column 31 on the result is -1.
    if (Viewer.title_columns[t + 1] >= column) return t;
  }
  return -1;
}

bool HasFile() {
  return CurrentViewport().file_type != FileKind::kNone;
}

void OptionsItem(int item, int& redraw, int& code, ViewerMode mode) {
  switch (item) {
    case 1:
      if (!HasFile()) {
        Beep();
      } else if (CameraDialog()) {
        redraw = 1;
        code = kCodeEndCycle;
      }
      break;
    case 2:
      if (CurrentViewport().file_type != FileKind::kDrawing) {
        Beep();
      } else if (mode == ViewerMode::kBlockView) {
        // Within a block view no second block list is opened; the cycle ends instead, without
        // asking for a redraw.
        redraw = 0;
        code = kCodeEndCycle;
      } else {
        ListDialog(ListKind::kBlocks, mode);
        ShowStatus(0);
      }
      break;
    case 3:
      if (CurrentViewport().file_type != FileKind::kDrawing)
        Beep();
      else
        ListDialog(ListKind::kLayers, mode);
      break;
    case 4:
      if (!HasFile()) {
        Beep();
      } else {
        HideArrow();
        // The position is kept here and put back after PlotRun, so the same block stays selected
        // whatever the run leaves in it. Outside a block view, or with a position out of range,
        // the entity start passed is 0.
        const int position = Viewer.block_view_position;
        const bool block = mode == ViewerMode::kBlockView && position >= 0 &&
                           position < Drawing.block_table_size && Drawing.blocks != nullptr;
        PlotRun(mode, block ? Drawing.blocks[position].entity_start : 0);
        Viewer.block_view_position = position;
        ShowStatus(0);
        if (Viewports.count < 2) ShowArrow();
        redraw = 1;
        code = kCodeEndCycle;
      }
      break;
    case 5:
      if (mode == ViewerMode::kBlockView || Viewer.maximized != 0)
        Beep();
      else
        SelectLayout(0);
      break;
    default:
      break;
  }
}

void UtilityItem(int item) {
  switch (item) {
    case 1:
      // The bar lets slides through to this menu as well, but the script is written for drawings
      // only.
      if (CurrentViewport().file_type == FileKind::kDrawing)
        WriteAcadScript(CurrentViewport().file_name, true);
      else
        Beep();
      break;
    case 2:
      CopyViewed();
      break;
    case 3:
      DeleteViewed();
      break;
    case 4:
      RenameViewed();
      break;
    default:
      break;
  }
}

}  // namespace

void PromptText(const char* text, int column) {
  ClearRowFrom(column);
  DrawText(text, column, Row(), kMenuText, kMenuBackground, 0);
}

void ShowStatus(int kind) {
  // Longer names are cut to fit: 41 characters remain after "File: " and 40 after "Block: ".
  char text[48];
  if (kind == 1)
    std::snprintf(text, sizeof text, "Block: %s", BlockViewName());
  else
    std::snprintf(text, sizeof text, "File: %s", CurrentViewport().file_name);
  PromptText(text, kStatusColumn);
}

void RedrawMenuBar() {
  ClearRowFrom(0);
  for (int t = 0; t < 4; ++t) DrawTitle(t, false);
}

void ShowMenuBar() {
  const Kinit& k = Display.kinit;
  Viewports.graphics_width = k.pixdots;
  Viewports.graphics_height = k.piydots;
  // The two extra units above the graphics height are what lets the pointer reach the bar, as
  // MenuBar runs only while y is greater than that height.
  SetMouseRange(0, 0, Viewports.graphics_width, Viewports.graphics_height + 2);
  Viewports.pixel_aspect =
      (k.pixwid > 0 && k.pixhgt > 0) ? double(k.pixwid) / double(k.pixhgt) : 1.0;
  Viewports.screen_aspect = Viewports.graphics_height > 0
                                ? double(Viewports.graphics_width) /
                                      double(Viewports.graphics_height) * Viewports.pixel_aspect
                                : 1.0;
  // A running sum with five entries: the fifth is the end of the last title, which TitleAt and the
  // UTILITY pull-down read as the start of a next one.
  Viewer.title_columns[0] = 0;
  for (int t = 0; t < 4; ++t)
    Viewer.title_columns[t + 1] = int16_t(Viewer.title_columns[t] + int(std::strlen(kTitles[t])));
  RedrawMenuBar();
  Viewer.pointer_bounds[2] = int16_t(Viewports.graphics_width - 2);
  Viewer.pointer_bounds[3] = int16_t(Viewports.graphics_height - 2);
}

int PullDown(int first, int last, PointerEvent& e, int count, const char* const* items) {
  const Kinit& k = Display.kinit;
  const int cw = k.pnuxbpc, ch = k.pnuybpc, r = Row();
  Pointer.list_mode = kListOpen;
  size_t longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, std::strlen(items[i]));
  Rect box;
  // The width is the longest item plus three columns, with the text starting one column in. For
  // OPTIONS, first is 12 and the longest item has 6 letters, so the box spans columns 12 to 21.
  SetRect(&box, first * cw, (r + 1) * ch, (first + int(longest) + 3) * cw, (r + 1 + count) * ch);
  SaveArea(box.x0, box.y0, box.x1, box.y1);
  FillBox(box.x0, box.y0, box.x1, box.y1, kMenuBackground);
  DrawFrameLine(box.x0, box.y0, box.x1, box.y0, kFrameColour);
  DrawFrameLine(box.x1, box.y0, box.x1, box.y1, kFrameColour);
  DrawFrameLine(box.x1, box.y1, box.x0, box.y1, kFrameColour);
  DrawFrameLine(box.x0, box.y1, box.x0, box.y0, kFrameColour);
  for (int i = 0; i < count; ++i)
    DrawText(items[i], first + 1, r + 1 + i, kMenuText, kMenuBackground, 0);
  MoveCrosshair(e.x, e.y);

  const int ht = LayoutHeight();
  int chosen = 0;
  for (bool open = true; open;) {
    const int ly = ht - e.y;
    Point at;
    SetPoint(&at, e.x, ly);
    if (PointInRect(at, box)) {
      // With text height 14 and r = 1, a flipped y of 60 gives 60 / 14 - 1 = 3, the third item.
      // The box's bottom edge would give count + 1, hence the clamping.
      int item = ly / ch - r;
      if (item < 1) item = 1;
      if (item > count) item = count;
      DrawText(items[item - 1], first + 1, r + item, kMenuText, kMenuBackground, 1);
      for (;;) {
        ReadPointer(e, true, false);
        const int y = ht - e.y;
        SetPoint(&at, e.x, y);
        // A pick counts only on the row already highlighted. One that arrives with a move to
        // another row just ends this inner loop.
        const bool same_row = PointInRect(at, box) && std::clamp(y / ch - r, 1, count) == item;
        if (e.code == kCodeEscape || e.cancel != 0) {
          open = false;
          break;
        }
        if (same_row && e.button == kButtonPick) {
          chosen = item;
          open = false;
          break;
        }
        if (!same_row) break;
      }
      DrawText(items[item - 1], first + 1, r + item, kMenuText, kMenuBackground, 0);
      // The event that left the row is still in e, so the next turn places it without reading
      // another.
      continue;
    }
    ReadPointer(e, true, false);
    const int y = ht - e.y;
    const int column = e.x / cw;
    if (e.code == kCodeEscape || e.cancel != 0) break;
    // Above the box the list stays open only while the pointer is over its own title's columns.
    if (y < box.y0 && (column < first || column > last)) break;
    SetPoint(&at, e.x, y);
    const bool inside = PointInRect(at, box) != 0;
    // A pick outside closes the list with 0. One that lands inside only leads to the highlight,
    // and a further pick chooses.
    if (e.button == kButtonPick && !inside) break;
  }
  // Each way out of the loop passes here, so the list mode and the saved screen area are restored
  // even when nothing was chosen.
  Pointer.list_mode = kListClosed;
  FillBox(box.x0, box.y0, box.x1, box.y1, kDialogBackground);
  RestoreArea();
  return chosen;
}

void MenuBar(PointerEvent& e, int& redraw, int& code, ViewerMode mode) {
  const int cw = Display.kinit.pnuxbpc;
  int title = TitleAt(e.x);
  if (title < 0) return;
  HideCrosshair();
  DrawTitle(title, true);
  int pending = code;
  int pending_item = 0;
  while (e.y > Viewports.graphics_height) {
    bool pick = false;
    if (pending >= 101) {
      // The last two digits are the item and the title: 142 gives item 4 of title 2, PLOT. 102
      // gives item 0, which opens the OPTIONS pull-down.
      const int choice = pending % 100;
      title = choice % 10;
      pending_item = choice / 10;
      pending = 0;
      code = 0;
      pick = true;
    } else {
      ReadPointer(e, false, false);
      // Up on the bar goes no higher than the bar.
      if (e.y > Viewports.graphics_height + 2) e.y = int16_t(Viewports.graphics_height + 2);
      if (e.cancel != 0) break;
      if (e.code == kCodeEscape) {
        redraw = 0;
        code = kCodeEscape;
        // Lowers the pointer to the graphics edge, so that its position no longer counts as being
        // on the bar.
        e.y = int16_t(Viewports.graphics_height);
        break;
      }
      if (e.code >= 101) {
        const int choice = e.code % 100;
        pending_item = choice / 10;
        // The added column is needed because TitleAt gives a title's first column to its left
        // neighbour.
        e.x = int16_t((Viewer.title_columns[choice % 10] + 1) * cw);
        e.code = kCodeNone;
        pick = true;
      } else {
        pick = e.button == kButtonPick;
        pending_item = 0;
      }
      if (e.y <= Viewports.graphics_height) break;
    }
    const int under = TitleAt(e.x);
    if (under >= 0 && under != title) {
      DrawTitle(title, false);
      title = under;
      DrawTitle(title, true);
    }
    // Over the status text nothing opens.
    if (!pick || under < 0) continue;
    switch (title) {
      case kTitleEscape:
        redraw = 0;
        code = kCodeEscape;
        break;
      case kTitleFiles:
        if (mode == ViewerMode::kBlockView) {
          Beep();
        } else if (ListDialog(ListKind::kFiles, mode) &&
                   ModeOf(CurrentViewport().file_type) != mode) {
          // Another kind of file: the next cycle runs in its mode.
          redraw = 1;
          code = kCodeEndCycle;
        }
        break;
      case kTitleOptions: {
        int item = pending_item;
        if (item == 0)
          item = PullDown(Viewer.title_columns[2], Viewer.title_columns[3] - 1, e, 5, kOptionItems);
        OptionsItem(item, redraw, code, mode);
        break;
      }
      case kTitleUtility: {
        if (!HasFile() || (mode != ViewerMode::kSlide && mode != ViewerMode::kDrawing)) {
          Beep();
          break;
        }
        int item = pending_item;
        if (item == 0)
          item =
              PullDown(Viewer.title_columns[3], Viewer.title_columns[4] - 1, e, 4, kUtilityItems);
        UtilityItem(item);
        break;
      }
      default:
        break;
    }
    // With code still 0 the bar goes on for as long as the pointer stays on it.
    if (code != 0) break;
  }
  DrawTitle(title, false);
}

}  // namespace vexloadi
