// Every state record of VEXLOADI back to where a fresh start finds it.
#pragma once

namespace vexloadi {

// For tests, the fuzzer and the benchmarks, after booting a new machine:
// what the records pointed to lived in the old machine's memory, so nothing
// is freed.
void ResetProgramState();

}  // namespace vexloadi
