// The viewer over a list of up to four files.
#pragma once

// The menu bar is part of what the viewer's callers set up (ShowMenuBar).
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/mode.h"

namespace vexloadi {

// Runs the viewer over count (1 to 4) file names of the file manager's
// current directory; returns when the user leaves.
void ViewFiles(char names[][13], int count);
// Repeats command cycles, redrawing the current viewport after each that
// asks for it.
void ViewerLoop();
// One command cycle in the current viewport in mode. 1 when the picture
// must be redrawn, 0 to leave.
int ViewerCommand(ViewerMode mode);

// The current viewport's file: name and type, and its full path (80 bytes).
void SetViewportFile(const char* name);
void ViewportPath(char* buffer);
// Makes the viewport current and shows the file in it: a drawing opens at
// its stored view.
// True when the file opened (and was drawn, if the viewport is in use).
bool LoadViewport(int index, const char* name);
// Draws every viewport other than the current one again from its file.
void RedrawAll();

}  // namespace vexloadi
