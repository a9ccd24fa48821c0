#include "vexloadi/startup/settings.h"

namespace vexloadi {

StartupSettings Startup;

}  // namespace vexloadi
