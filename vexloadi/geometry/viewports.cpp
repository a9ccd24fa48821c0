#include "vexloadi/geometry/viewports.h"

namespace vexloadi {

ViewportSet Viewports;

}  // namespace vexloadi
