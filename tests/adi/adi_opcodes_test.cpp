// The programs' list of packet opcodes and the driver's are kept apart on
// purpose; they must name the same numbers.
#include <gtest/gtest.h>

#include "common/kinit.h"
#include "pc/adi/adi.h"

namespace {

TEST(AdiOpcodes, TheProgramsAndTheDriverAgree) {
  struct Row {
    AdiOpcode program;
    pc::adi::Opcode driver;
  };
  const Row rows[] = {
      {kAdiInitialise, pc::adi::kInitialise},
      {kAdiTerminate, pc::adi::kTerminate},
      {kAdiClear, pc::adi::kClear},
      {kAdiVector, pc::adi::kVector},
      {kAdiTextMode, pc::adi::kTextMode},
      {kAdiGraphicsMode, pc::adi::kGraphicsMode},
      {kAdiFillBox, pc::adi::kFillBox},
      {kAdiSaveSize, pc::adi::kSaveSize},
      {kAdiSaveArea, pc::adi::kSaveArea},
      {kAdiRestoreArea, pc::adi::kRestoreArea},
      {kAdiText, pc::adi::kText},
      {kAdiInterfaceLine, pc::adi::kInterfaceLine},
      {kAdiShowPointer, pc::adi::kShowPointer},
      {kAdiHidePointer, pc::adi::kHidePointer},
  };
  for (const Row& r : rows) EXPECT_EQ(int(r.program), int(r.driver));
}

}  // namespace
