// Directory searches: patterns, attribute masks, "." and "..", and tree
// walks that must end whatever links the host folder holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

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

TEST_F(DosFind, ManyUnfinishedSearchesEachGoOnToTheirEnd) {
  // More searches left open than folders are kept open: the ones beyond go
  // on through their paths, and answer the same.
  constexpr int kFolders = 40;
  std::vector<std::vector<std::string>> expected(kFolders);
  std::vector<FindRecord> records(kFolders);
  for (int f = 0; f < kFolders; ++f) {
    std::string folder = "f" + std::to_string(f);
    for (const char* name : {"a.dwg", "b.dwg", "c.dwg", "Long name.dwg"}) {
      HostWrite(folder + "/" + name, std::string(size_t(f), 'x'));
    }
    std::string pattern = "C:\\" + folder + "\\*.DWG";
    expected[f] = Find(pattern.c_str(), 0);
    ASSERT_EQ(FindFirst(pattern.c_str(), 0, &records[f]), kOk);
  }
  for (int f = 0; f < kFolders; ++f) {
    // Files removed behind a search's back are not returned.
    ASSERT_EQ(unlink(C("f" + std::to_string(f) + "/c.dwg").c_str()), 0);
  }
  for (int f = kFolders - 1; f >= 0; --f) {
    Names names = {records[f].name};
    while (FindNext(&records[f]) == kOk) {
      names.push_back(records[f].name);
      EXPECT_EQ(uint32_t{records[f].size}, uint32_t(f)) << records[f].name;
    }
    std::erase(expected[f], "C.DWG");
    EXPECT_EQ(names, expected[f]) << f;
  }
}

// The packed date and time of a host time as the host's localtime_r says.
std::pair<uint16_t, uint16_t> LocalDosTime(time_t when) {
  tm local = {};
  localtime_r(&when, &local);
  return {uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
          uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2))};
}

TEST_F(DosFind, DatesAndTimesFollowTheLocalOffsetThroughItsChanges) {
  struct Zone {
    const char* tz;
    time_t change;  // a change of offset, or a local midnight off the hour
  };
  const Zone zones[] = {
      {"UTC", 1609459200},                  // 2021-01-01
      {"Europe/Berlin", 1616893200},        // summer time begins, 2021-03-28 01:00 UTC
      {"Europe/Berlin", 1635642000},        // and ends, 2021-10-31 01:00 UTC
      {"Australia/Lord_Howe", 1617462000},  // half an hour back, 2021-04-03 15:00 UTC
      {"Asia/Kathmandu", 1609438500},       // UTC+5:45: midnight at 18:15 UTC
      {"America/St_Johns", 1615699800},     // UTC-3:30 to -2:30, 2021-03-14
      {"right/UTC", 1483228826},            // the leap second ending 2016
  };
  const char* saved = std::getenv("TZ");
  std::string saved_tz = saved != nullptr ? saved : "";
  int folder = 0;
  for (const Zone& zone : zones) {
    std::string path = "tz" + std::to_string(folder++);
    Top().MakeDir("c/" + path);
    // Seven minutes apart from three hours before to three after, so that
    // every hour holds many, and the seconds around the change itself.
    std::vector<time_t> times;
    for (int k = -26; k <= 26; ++k) times.push_back(zone.change + k * 7 * 60);
    for (int k = -3; k <= 3; ++k) times.push_back(zone.change + k);
    std::map<std::string, time_t> by_name;
    for (size_t i = 0; i < times.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "T%03zu", i);
      HostWrite(path + "/" + name, "");
      timespec stamps[2] = {{times[i], 0}, {times[i], 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, C(path + "/" + name).c_str(), stamps, 0), 0);
      by_name[name] = times[i];
    }
    setenv("TZ", zone.tz, 1);
    tzset();
    FindRecord record = {};
    size_t seen = 0;
    std::string pattern = "C:\\" + path + "\\*.*";
    for (uint16_t error = FindFirst(pattern.c_str(), 0, &record); error == kOk;
         error = FindNext(&record), ++seen) {
      auto [date, time] = LocalDosTime(by_name.at(record.name));
      EXPECT_EQ(uint16_t{record.date}, date) << zone.tz << " " << by_name.at(record.name);
      EXPECT_EQ(uint16_t{record.time}, time) << zone.tz << " " << by_name.at(record.name);
    }
    EXPECT_EQ(seen, times.size()) << zone.tz;
  }
  if (saved != nullptr) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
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

// A walk takes the folders on its way from the names it has listed; what
// became of them on the host since still decides.
TEST_F(DosFind, AFolderOnTheWayChangedSinceItWasListedIsSeenAsItIsNow) {
  HostWrite("other/inner.dwg", "");
  HostWrite("acad/deep/part.dwg", "");
  ASSERT_EQ(Find("C:/ACAD/DEEP/*.*", 0), Names{"PART.DWG"});

  // The folder is a link now, to another inside the drive: followed.
  ASSERT_EQ(std::rename(C("acad").c_str(), C("old").c_str()), 0);
  ASSERT_EQ(symlink(C("other").c_str(), C("acad").c_str()), 0);
  EXPECT_EQ(Find("C:/ACAD/*.*", 0), Names{"INNER.DWG"});
  EXPECT_EQ(Find("C:/ACAD/DEEP/*.*", 0), Names{});

  // A link out of the drive is no folder; a folder gone is none either.
  ASSERT_EQ(unlink(C("acad").c_str()), 0);
  ASSERT_EQ(symlink(Top().File("prog").c_str(), C("acad").c_str()), 0);
  FindRecord record = {};
  EXPECT_EQ(FindFirst("C:/ACAD/*.*", 0, &record), kPathNotFound);
  ASSERT_EQ(unlink(C("acad").c_str()), 0);
  EXPECT_EQ(FindFirst("C:/ACAD/*.*", 0, &record), kPathNotFound);
  ASSERT_EQ(std::rename(C("old").c_str(), C("acad").c_str()), 0);
  EXPECT_EQ(Find("C:/ACAD/DEEP/*.*", 0), Names{"PART.DWG"});
}

// Read-only is what the host answers to "may this be written", however the
// search comes to know it; a file with no write bit is read-only also for a
// user the host lets write anything.
TEST_F(DosFind, ReadOnlyIsWhatTheHostSaysOfWriting) {
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case cases[] = {{"own.dwg", 0644}, {"group.dwg", 0464}, {"none.dwg", 0444}};
  for (const Case& c : cases) {
    HostWrite(c.name, "");
    ASSERT_EQ(chmod(C(c.name).c_str(), c.mode), 0);
  }
  // A file of another user, and one the host keeps from any change, where
  // the host lets us do that.
  HostWrite("theirs.dwg", "");
  bool theirs = chown(C("theirs.dwg").c_str(), 12345, 12345) == 0;
  HostWrite("fixed.dwg", "");
  bool fixed = std::system(("chattr +i '" + C("fixed.dwg") + "' 2>/dev/null").c_str()) == 0;

  std::map<std::string, uint8_t> found;
  FindRecord record = {};
  for (uint16_t error = FindFirst("*.DWG", 0, &record); error == kOk; error = FindNext(&record)) {
    found[record.name] = record.attributes;
  }
  auto host_says = [&](const char* name) {
    struct stat info = {};
    bool write_bits = stat(C(name).c_str(), &info) == 0 && (info.st_mode & 0222) != 0;
    return uint8_t(write_bits && access(C(name).c_str(), W_OK) == 0 ? 0 : kAttrReadOnly);
  };
  for (const char* name : {"own.dwg", "group.dwg", "none.dwg", "theirs.dwg", "fixed.dwg"}) {
    std::string dos = name;
    for (char& ch : dos) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(found[dos], host_says(name)) << name;
  }
  EXPECT_EQ(found["NONE.DWG"], kAttrReadOnly);
  if (fixed) {
    EXPECT_EQ(found["FIXED.DWG"], kAttrReadOnly);
    std::system(("chattr -i '" + C("fixed.dwg") + "'").c_str());
  }
  if (!theirs) GTEST_LOG_(INFO) << "no file of another user: the host does not let us chown";
}

// A folder that has not changed for a while is read once, and the next
// searches take its entries as read; whatever changes it, from the program
// or from outside, is seen by the next search, and so is every change of an
// entry. A hidden file that a run held is removed once the run lets go.
TEST_F(DosFind, AnUnchangedFolderIsReadOnceAndEveryChangeIsSeen) {
  for (const char* folder : {"added", "removed", "renamed", "grown", "held"}) {
    HostWrite(std::string(folder) + "/a.dwg", "1");
  }
  const std::string hidden = C("held/.vexlo-new-1-1");
  int holder = open(hidden.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // Past the time stamps' grain: the folders count as unchanged.
  usleep(2'200'000);
  for (const char* folder : {"ADDED", "REMOVED", "RENAMED", "GROWN", "HELD"}) {
    std::string pattern = std::string("C:/") + folder + "/*.*";
    ASSERT_EQ(Find(pattern.c_str(), 0), Names{"A.DWG"}) << folder;
    ASSERT_EQ(Find(pattern.c_str(), 0), Names{"A.DWG"}) << folder;
  }

  HostWrite("added/b.dwg", "");
  EXPECT_EQ(Find("C:/ADDED/*.*", 0), (Names{"A.DWG", "B.DWG"}));
  ASSERT_EQ(unlink(C("removed/a.dwg").c_str()), 0);
  EXPECT_EQ(Find("C:/REMOVED/*.*", 0), Names{});
  ASSERT_EQ(Rename("C:\\RENAMED\\A.DWG", "C:\\RENAMED\\C.DWG"), kOk);
  EXPECT_EQ(Find("C:/RENAMED/*.*", 0), Names{"C.DWG"});
  HostWrite("grown/a.dwg", "12345");
  FindRecord record = {};
  ASSERT_EQ(FindFirst("C:/GROWN/*.*", 0, &record), kOk);
  EXPECT_EQ(uint32_t{record.size}, 5u);

  EXPECT_EQ(access(hidden.c_str(), F_OK), 0);
  close(holder);
  EXPECT_EQ(Find("C:/HELD/*.*", 0), Names{"A.DWG"});
  EXPECT_NE(access(hidden.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace dos_test
