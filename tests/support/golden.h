// Golden files: reviewed results kept in the repository. A run records them
// again only when VEXLO_UPDATE_GOLDEN is exactly 1, and a run that records
// compares nothing: what it wrote must be looked at before it is committed.
#pragma once

namespace vexlo_test {

bool RecordingGoldens();

}  // namespace vexlo_test
