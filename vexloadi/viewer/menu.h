// The menu bar on the text row above the graphics area: its titles, the
// pull-downs of OPTIONS and UTILITY, the dispatch of a chosen item, and the
// status and prompt texts written on the same row.
#pragma once

#include "pc/pc.h"
#include "vexloadi/viewer/input.h"
#include "vexloadi/viewer/mode.h"

namespace vexloadi {

// Left in MenuBar's code when a menu action ends the command cycle.
constexpr int kCodeEndCycle = -1;

// Runs the bar while the pointer is on it or a menu command is pending.
// redraw becomes 1 when the picture must be drawn again; code is left set
// when the command cycle is to end (1: leave the viewer).
void MenuBar(PointerEvent& event, int& redraw, int& code, ViewerMode mode);
// A pull-down under the title spanning columns first to last; the chosen
// item (1-based), or 0.
int PullDown(int first, int last, PointerEvent& event, int count, const char* const* items);
// kind 0: "File: %s" with the current viewport's file; 1: "Block: %s".
void ShowStatus(int kind);
void PromptText(const char* text, int column);
void RedrawMenuBar();
void ShowMenuBar();

}  // namespace vexloadi
