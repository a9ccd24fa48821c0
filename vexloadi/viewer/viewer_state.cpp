#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

ViewerState Viewer;

}  // namespace vexloadi
