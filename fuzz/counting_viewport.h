// What both fuzz targets draw into: a machine booted once, and one viewport
// of a 1023 x 700 graphics area whose vectors are only counted.
#pragma once

namespace fuzz_target {

// Sets the viewport up afresh and the count to zero.
void StartCountingViewport();
long CountedVectors();

}  // namespace fuzz_target
