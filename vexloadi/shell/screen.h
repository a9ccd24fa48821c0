// The shell's screen: the title, the frame with its labels, the path line,
// and the pop-up boxes with their questions.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

void DrawShellFrame();
// The current path on the path line; the tree pane is selected afterwards.
// The host's title shows the host folder behind it.
void ShowPath();
void ShowPathTitle();

// A box of width columns and rows rows centred across the screen from row
// 7, with text1 at column col1 of its second row and text2 at column col2
// of its third; the cursor waits after text1. Only one box is open at a
// time.
void PopupBox(int col1, const char* text1, int col2, const char* text2, int rows, int width);
void ClosePopup(int width, int rows);
// The next key, in upper case, is Y.
bool AskYes();

}  // namespace vexloadi
