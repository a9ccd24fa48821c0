// The pieces the viewer's dialogs are made of: the centred dialog box, the
// list frame with its three buttons, buttons that light up under the
// pointer, frames and row highlights. Rectangles are in screen layout dots
// (y down from the top of the screen).
#pragma once

#include "pc/pc.h"
#include "vexloadi/devices/rect.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/screen_ui.h"

namespace vexloadi {

// The 33 x 19 cell box in the middle of the screen; the screen under it is
// saved. rect becomes the box (inner clear), or the list area (inner set).
void OpenDialog(Rect& rect, bool inner);
void CloseDialog();
// A dialog box with a list area and the buttons "PG UP", "PG DN", "EXIT".
void ListDialogFrame(Rect& list, Rect& pgUp, Rect& pgDn, Rect& exit);
void DrawButton(const Rect& rect, const char* label);
// Lights the button up while the pointer stays over it; 4 when it was
// picked there, -1 after Ctrl-C or a command (Esc), else the last button
// code.
int TrackButton(Rect& rect, PointerEvent& event);
void DrawFrame(const Rect& rect, int16_t colour);
void HighlightRow(int row, const Rect& list, int16_t colour);

}  // namespace vexloadi
