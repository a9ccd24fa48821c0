#include "vexloadi/viewer/viewer_state.h"

int BlockViewPosition = 0;
int BlockListPosition = 0;
double PixelAspect = 1.0;
double ScreenAspect = 4.0 / 3.0;
