/*
 * Decides from the environment, read anew at each call, whether results are recorded; unset means
 * no.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <cstring>

namespace vexlo_test {

bool RecordingGoldens() {
  const char* update = std::getenv("VEXLO_UPDATE_GOLDEN");
  return update != nullptr && std::strcmp(update, "1") == 0;
}

}  // namespace vexlo_test
