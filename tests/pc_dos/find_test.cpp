// Directory searches: patterns, attribute masks, "." and "..", and tree
// walks that must end whatever links the host folder holds.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc::dos;
using Names = std::vector<std::string>;

class DosFind : public DosTest {
 protected:
  DosFind() {
    HostWrite("plan.dwg", "12345");
    HostWrite("Plan.sld", "1");
    HostWrite("readme", "");
    HostWrite(".hidden.dwg", "");
    HostWrite("acad/house.dwg", "123");
  }
};

TEST_F(DosFind, PatternsAndAttributeMasks) {
  struct Case {
    const char* pattern;
    uint8_t mask;
    Names names;
  };
  const Case cases[] = {
      {"*.*", 0, {"PLAN.DWG", "PLAN.SLD", "README"}},
      {"*.*", kAttrDirectory, {"ACAD", "PLAN.DWG", "PLAN.SLD", "README"}},
      {"*.*", kAttrHidden, {"HIDDEN~1.DWG", "PLAN.DWG", "PLAN.SLD", "README"}},
      {"*.DWG", kAttrHidden | kAttrSystem | kAttrDirectory, {"HIDDEN~1.DWG", "PLAN.DWG"}},
      {"*", kAttrDirectory, {"ACAD", "README"}},
      {"pl?n.*", 0, {"PLAN.DWG", "PLAN.SLD"}},
      {"C:/ACAD/*.*", 0x16, {".", "..", "HOUSE.DWG"}},
      {"ACAD\\*.*", 0, {"HOUSE.DWG"}},
      {"ACAD", kAttrDirectory, {"ACAD"}},
      {"*.*", kAttrVolume, {}},
      {"*.TXT", 0x16, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(DosFind, RecordsHoldAttributesSizesAndEndCleanly) {
  FindRecord record = {};
  ASSERT_EQ(FindFirst("*.DWG", kAttrHidden, &record), kOk);
  EXPECT_STREQ(record.name, "HIDDEN~1.DWG");
  EXPECT_EQ(record.attributes, kAttrHidden);
  ASSERT_EQ(FindNext(&record), kOk);
  EXPECT_STREQ(record.name, "PLAN.DWG");
  EXPECT_EQ(record.attributes, 0);
  EXPECT_EQ(uint32_t{record.size}, 5u);
  EXPECT_EQ(FindNext(&record), kNoMoreFiles);
  EXPECT_EQ(FindNext(&record), kNoMoreFiles);

  ASSERT_EQ(FindFirst("ACAD\\*.*", kAttrDirectory, &record), kOk);
  EXPECT_STREQ(record.name, ".");
  EXPECT_EQ(record.attributes, kAttrDirectory);
  EXPECT_EQ(uint32_t{record.size}, 0u);

  EXPECT_EQ(FindFirst("*.TXT", 0, &record), kNoMoreFiles);
  EXPECT_EQ(FindFirst("NOSUCH\\*.*", 0, &record), kPathNotFound);
  FindRecord never_started = {};
  EXPECT_EQ(FindNext(&never_started), kNoMoreFiles);

  ASSERT_EQ(chmod(C("readme").c_str(), 0444), 0);
  ASSERT_EQ(FindFirst("README", 0, &record), kOk);
  EXPECT_EQ(record.attributes, kAttrReadOnly);
}

TEST_F(DosFind, ASearchGoesOnWhenTheFolderChangesUnderIt) {
  FindRecord record = {};
  ASSERT_EQ(FindFirst("*.*", 0, &record), kOk);
  EXPECT_STREQ(record.name, "PLAN.DWG");
  // Deleting the file just returned, and adding one, neither skips nor
  // repeats the files still to come.
  ASSERT_EQ(Delete("PLAN.DWG"), kOk);
  ASSERT_EQ(WriteNew("AAA.DWG", "x"), kOk);
  Names rest;
  while (FindNext(&record) == kOk) rest.push_back(record.name);
  EXPECT_EQ(rest, (Names{"PLAN.SLD", "README"}));
  // A second search of the same folder in between does not disturb the first.
  ASSERT_EQ(FindFirst("*.*", 0, &record), kOk);
  FindRecord inner = {};
  ASSERT_EQ(FindFirst("*.*", 0, &inner), kOk);
  ASSERT_EQ(FindNext(&inner), kOk);
  ASSERT_EQ(FindNext(&record), kOk);
  EXPECT_STREQ(record.name, "PLAN.SLD");
}

// The walk the file manager makes over a drive: one search per level.
void WalkTree(const std::string& path, int depth, Names* visited) {
  ASSERT_LT(depth, 20) << "the walk does not end at " << path;
  FindRecord record = {};
  for (uint16_t error = FindFirst((path + "/*.*").c_str(), 0x16, &record); error == kOk;
       error = FindNext(&record)) {
    if (!(record.attributes & kAttrDirectory) || record.name[0] == '.') continue;
    std::string sub = path + "/" + record.name;
    visited->push_back(sub);
    WalkTree(sub, depth + 1, visited);
  }
}

TEST_F(DosFind, TreeWalksEndWhateverLinksTheFolderHolds) {
  Top().MakeDir("c/a/b");
  Top().MakeDir("c/x");
  Top().MakeDir("c/y");
  ASSERT_EQ(symlink(C("").c_str(), C("a/b/root").c_str()), 0);  // up to the root
  ASSERT_EQ(symlink(C("a").c_str(), C("a/self").c_str()), 0);   // its own folder
  ASSERT_EQ(symlink(C("y").c_str(), C("x/to_y").c_str()), 0);   // x -> y and y -> x
  ASSERT_EQ(symlink(C("x").c_str(), C("y/to_x").c_str()), 0);
  ASSERT_EQ(symlink("loop", C("loop").c_str()), 0);                // a link to itself
  ASSERT_EQ(symlink(C("acad").c_str(), C("a/acad2").c_str()), 0);  // a plain link inside

  Names visited;
  WalkTree("C:", 0, &visited);
  EXPECT_EQ(visited, (Names{"C:/A", "C:/A/ACAD2", "C:/A/B", "C:/ACAD", "C:/X", "C:/X/TO_Y", "C:/Y",
                            "C:/Y/TO_X"}));
  EXPECT_EQ(ChangeDirectory("A\\SELF"), kPathNotFound);
  EXPECT_EQ(ChangeDirectory("X\\TO_Y\\TO_X"), kPathNotFound);
  EXPECT_EQ(ChangeDirectory("A\\ACAD2"), kOk);
}

}  // namespace
}  // namespace dos_test
