// The file beside the program: the folder of the program's path, whole, or
// no name at all.
#include "common/program_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins a file name to the folder of a program path, where the folder is all text up to and
// including the last separator, and a bare or null path gives the name alone.
TEST(FileBesideProgram, TakesTheWholeFolderOfTheProgramPath) {
  struct Row {
    const char* program;
    const char* expected;
  };
  const Row rows[] = {
      {"Z:\\PRMSET.EXE", "Z:\\VEXLOADI.PRM"},
      {"C:\\ACAD\\UTIL\\PRMSET.EXE", "C:\\ACAD\\UTIL\\VEXLOADI.PRM"},
      {"PRMSET.EXE", "VEXLOADI.PRM"},
      {"C:\\", "C:\\VEXLOADI.PRM"},
      {nullptr, "VEXLOADI.PRM"},
  };
  for (const Row& r : rows) {
    char out[kBesideProgramBytes];
    EXPECT_TRUE(FileBesideProgram(r.program, "VEXLOADI.PRM", out, sizeof out));
    EXPECT_STREQ(out, r.expected) << (r.program ? r.program : "(null)");
  }
}

TEST(FileBesideProgram, RefusesWhatDoesNotFitInsteadOfDroppingTheFolder) {
  const std::string folder = "C:\\" + std::string(60, 'D') + "\\";
  const std::string program = folder + "PRMSET.EXE";
  const std::string whole = folder + "VEXLOADI.PRM";
  char out[80];
  ASSERT_LT(whole.size(), sizeof out);
  // The whole path has 3 + 60 + 1 + 12 = 76 characters, so 77 bytes just hold it with its
  // terminator. With 76 the call returns false and leaves an empty string, not a shortened path.
  EXPECT_TRUE(FileBesideProgram(program.c_str(), "VEXLOADI.PRM", out, whole.size() + 1));
  EXPECT_EQ(out, whole);
  EXPECT_FALSE(FileBesideProgram(program.c_str(), "VEXLOADI.PRM", out, whole.size()));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(FileBesideProgram(program.c_str(), "VEXLOADI.PRM", out, 0));
}

}  // namespace
