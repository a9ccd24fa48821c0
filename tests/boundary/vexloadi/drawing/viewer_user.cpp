// Drawing code that reaches up into the viewer.
#include "pc/pc.h"
#include "vexloadi/viewer/zoom.h"

namespace vexloadi {

void FitsThroughTheViewer() {
  ZoomInitial();
}

}  // namespace vexloadi
