// Viewer state that other parts of the program set or read.
#pragma once

// The block shown in block view and the first row of the block list.
extern int BlockViewPosition;
extern int BlockListPosition;

// The display's pixel aspect (pixwid / pixhgt) and the screen aspect
// (graphics width / height times the pixel aspect), set when the menu bar is
// shown; the stored view of a drawing is fitted to the screen's shape.
extern double PixelAspect;
extern double ScreenAspect;
