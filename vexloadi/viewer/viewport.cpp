/*
 * Defines an array of kViewportCount viewports and an index starting at 0.
 */
#include "vexloadi/viewer/viewport.h"

Viewport Viewports[kViewportCount];
int CurrentViewportIndex = 0;
