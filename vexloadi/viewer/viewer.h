// The viewer over a list of up to four files.
#pragma once

namespace vexloadi {

void ViewFiles(char names[][13], int count);

// Shows the file in a viewport: opens a drawing with its stored view and
// draws it.
void LoadViewport(int index, const char* name);

// Screen arithmetic of the menu bar: pointer range, pixel and screen aspect.
void ShowMenuBar();

}  // namespace vexloadi
