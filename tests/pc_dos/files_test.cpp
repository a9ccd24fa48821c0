// Files by path and handle on a host folder: lookup, creation, the drive's
// bounds, rename, handles, time stamps and critical errors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "pc/core/machine.h"
#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc::dos;

// Exercises file access through DOS paths and handles while checking the real files underneath.
// Tests plant files on the host side with HostWrite and look at the results with ReadFile or
// HostNames, which sorts because readdir promises no order. Between the two run the DOS calls,
// which return an error code and hand back data through pointers. Open handles belong to the
// running program and not to a path, so they last until closed. The final test makes host calls
// fail on purpose and follows the error through a handler on interrupt 0x24.
std::vector<std::string> HostNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

using DosFiles = DosTest;

TEST_F(DosFiles, NamesAreFoundWhateverTheirHostCaseAndAliasesOpenTheirFile) {
  HostWrite("Plan.Dwg", "plan");
  HostWrite("Sub Folder/LongFileName.dwg", "long");
  std::string content;
  for (const char* path : {"C:\\PLAN.DWG", "plan.dwg", "\\Plan.dwg", "C:/PLAN.DWG"}) {
    EXPECT_EQ(ReadAll(path, &content), kOk) << path;
    EXPECT_EQ(content, "plan") << path;
  }
  // A search returns upper-case 8.3 names. "Sub Folder" does not fit, so it loses its blank, is
  // cut to six characters and gets "~1": SUBFOL~1. LongFileName.dwg becomes LONGFI~1.DWG in the
  // same way.
  EXPECT_EQ(Find("C:\\*.*", kAttrDirectory), (std::vector<std::string>{"PLAN.DWG", "SUBFOL~1"}));
  EXPECT_EQ(Find("C:\\SUBFOL~1\\*.DWG", 0), std::vector<std::string>{"LONGFI~1.DWG"});
  EXPECT_EQ(ReadAll("C:\\subfol~1\\LONGFI~1.DWG", &content), kOk);
  EXPECT_EQ(content, "long");
  // DOS cuts a long name to 8.3, which is not the alias.
  EXPECT_EQ(ReadAll("C:\\SUBFOL~1\\LONGFILENAME.DWG", &content), kFileNotFound);
  // A missing folder or drive gives "path not found"; "file not found" is kept for a missing last
  // part.
  EXPECT_EQ(ReadAll("C:\\NOSUCH\\PLAN.DWG", &content), kPathNotFound);
  EXPECT_EQ(ReadAll("Q:\\PLAN.DWG", &content), kPathNotFound);
}

TEST_F(DosFiles, TheTrueNameIsOneForEverySpelling) {
  HostWrite("Sub Folder/Plan.Dwg", "plan");
  ASSERT_EQ(ChangeDirectory("SUBFOL~1"), kOk);
  char name[128];
  // The folder X does not exist, yet "\X\..\" is accepted: ".." cancels the part before it without
  // looking it up. "c:." starts from C's current directory.
  for (const char* path : {"C:\\SUBFOL~1\\PLAN.DWG", "plan.dwg", "c:.\\Plan.dwg",
                           "\\X\\..\\subfol~1\\PLAN.DWG", "C:/SUBFOL~1/PLAN.DWG"}) {
    ASSERT_EQ(TrueName(path, name), kOk) << path;
    EXPECT_STREQ(name, "C:\\SUBFOL~1\\PLAN.DWG") << path;
  }
  // A file not there yet, a folder, and a folder that is not there.
  ASSERT_EQ(TrueName("new.lst", name), kOk);
  // The last part may be missing, and it is then given in upper case as typed.
  EXPECT_STREQ(name, "C:\\SUBFOL~1\\NEW.LST");
  ASSERT_EQ(TrueName("..", name), kOk);
  EXPECT_STREQ(name, "C:\\");
  // Only the last part may be missing, not a folder on the way to it.
  EXPECT_EQ(TrueName("C:\\NOSUCH\\PLAN.DWG", name), kPathNotFound);
}

TEST_F(DosFiles, CreatedNamesAreSpelledAsTheProgramSpellsThem) {
  HostWrite("old.dwg", "old contents");
  ASSERT_EQ(WriteNew("vexlo-a.scr", "script"), kOk);
  ASSERT_EQ(WriteNew("C:\\$PF.TMP", "plot"), kOk);
  // An existing file in another case is the same DOS file: truncated, not doubled.
  ASSERT_EQ(WriteNew("OLD.DWG", "new"), kOk);
  // The new files keep the case they were created with, and old.dwg keeps the host's spelling
  // although it was opened as OLD.DWG. The list is in byte order, so "$" comes first.
  EXPECT_EQ(HostNames(C("")), (std::vector<std::string>{"$PF.TMP", "old.dwg", "vexlo-a.scr"}));
  EXPECT_EQ(vexlo_test::ReadFile(C("old.dwg")), "new");
  EXPECT_EQ(vexlo_test::ReadFile(C("vexlo-a.scr")), "script");
  // "+" cannot be part of a DOS name. The error is "path not found", although no folder is
  // involved.
  EXPECT_EQ(WriteNew("A+B.DWG", "x"), kPathNotFound);
  uint16_t handle = 0;
  EXPECT_EQ(Create("C:\\NOSUCH\\X.DWG", 0, &handle), kPathNotFound);
}

TEST_F(DosFiles, PathsNeverLeaveTheDrive) {
  Top().Write("outside.txt", "secret");
  Top().Write("elsewhere/data.txt", "secret");
  // OUT and LINK.TXT lead out of the drive, one as a folder and one as a file. INSIDE.DWG also has
  // an absolute target, but one below C's folder, so what counts is where a link ends and not how
  // it is written.
  ASSERT_EQ(symlink(Top().File("elsewhere").c_str(), C("OUT").c_str()), 0);
  ASSERT_EQ(symlink(Top().File("outside.txt").c_str(), C("LINK.TXT").c_str()), 0);
  HostWrite("a/plan.dwg", "inside");
  ASSERT_EQ(symlink(C("a/plan.dwg").c_str(), C("INSIDE.DWG").c_str()), 0);

  std::string content;
  // ".." at the root stays at the root, so this looks for C:\OUTSIDE.TXT, which does not exist.
  EXPECT_EQ(ReadAll("..\\OUTSIDE.TXT", &content), kFileNotFound);
  EXPECT_EQ(ReadAll("C:\\..\\..\\A\\PLAN.DWG", &content), kOk);  // ".." at the root stays there
  // A link out of the drive is treated as absent: a missing file as the last part of a path, a
  // missing folder further up.
  EXPECT_EQ(ReadAll("LINK.TXT", &content), kFileNotFound);
  EXPECT_EQ(ReadAll("OUT\\DATA.TXT", &content), kPathNotFound);
  EXPECT_EQ(ChangeDirectory("OUT"), kPathNotFound);
  // Creating through a link out of the drive must not write outside.
  EXPECT_EQ(WriteNew("LINK.TXT", "overwritten"), kAccessDenied);
  EXPECT_EQ(vexlo_test::ReadFile(Top().File("outside.txt")), "secret");
  // The file lands in the root of C, not two folders above it.
  EXPECT_EQ(WriteNew("..\\..\\NEW.TXT", "x"), kOk);
  EXPECT_TRUE(vexlo_test::FileExists(C("NEW.TXT")));
  // A link that stays inside the drive is followed.
  EXPECT_EQ(ReadAll("INSIDE.DWG", &content), kOk);
  EXPECT_EQ(content, "inside");
  // Links that leave the drive are not listed, even when hidden entries are asked for.
  EXPECT_EQ(Find("*.*", kAttrDirectory | kAttrHidden),
            (std::vector<std::string>{"A", "INSIDE.DWG", "NEW.TXT"}));
}

TEST_F(DosFiles, RenameNeverReplacesAnExistingFile) {
  HostWrite("a.dwg", "first");
  HostWrite("b.dwg", "second");
  HostWrite("LongerName.dwg", "long");
  // The targets are another file, the same file in lower case, the source's own name, and the
  // alias of a long name. The host's rename would silently replace the target in such cases, so
  // the check has to come before it.
  for (const char* to : {"B.DWG", "b.dwg", "A.DWG", "LONGER~1.DWG"}) {
    EXPECT_EQ(Rename("A.DWG", to), kAccessDenied) << to;
  }
  EXPECT_EQ(vexlo_test::ReadFile(C("a.dwg")), "first");
  EXPECT_EQ(vexlo_test::ReadFile(C("b.dwg")), "second");

  EXPECT_EQ(Rename("A.DWG", "C.DWG"), kOk);
  // The alias stands for LongerName.dwg, and the host file itself gets the new name.
  EXPECT_EQ(Rename("LONGER~1.DWG", "SHORT.DWG"), kOk);
  // Byte order puts upper-case names before lower-case ones. b.dwg was never renamed and keeps its
  // spelling.
  EXPECT_EQ(HostNames(C("")), (std::vector<std::string>{"C.DWG", "SHORT.DWG", "b.dwg"}));
  EXPECT_EQ(Rename("A.DWG", "D.DWG"), kFileNotFound);

  // Moving a file to another folder of the drive is fine; to another drive not.
  ASSERT_EQ(MakeDirectory("SUB"), kOk);
  EXPECT_EQ(Rename("C.DWG", "SUB\\C.DWG"), kOk);
  EXPECT_EQ(vexlo_test::ReadFile(C("SUB/C.DWG")), "first");
  EXPECT_EQ(Rename("B.DWG", "Z:\\B.DWG"), kNotSameDevice);
}

// DOS holds files of up to 4 GiB - 1: a longer host file is seen as its
// first so many bytes, by the directory search and by the handle alike, and
// no size or position wraps round to a small number.
// A host file longer than DOS holds is seen as its first 4 GiB - 1 bytes,
// and listed at that size; what lies beyond cannot be read: a read at the
// end fails rather than find the file's end, so that a copy of it fails
// instead of coming out cut short as if whole.
TEST_F(DosFiles, AFileLongerThanDosHoldsStopsAtItsLargestSize) {
  HostWrite("HUGE.BIN", "HEAD");
  std::filesystem::resize_file(C("HUGE.BIN"), (uint64_t(4) << 30) + 1024);
  FindRecord found{};
  ASSERT_EQ(FindFirst("HUGE.BIN", 0, &found), kOk);
  const uint32_t size = found.size;  // a packed field
  EXPECT_EQ(size, 0xFFFFFFFFu);
  uint16_t handle = 0;
  ASSERT_EQ(Open("HUGE.BIN", kOpenReadWrite, &handle), kOk);
  uint32_t position = 0;
  ASSERT_EQ(Seek(handle, -4, kSeekEnd, &position), kOk);
  char buffer[8] = {};
  uint16_t done = 1;
  ASSERT_EQ(Read(handle, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(Read(handle, buffer, sizeof buffer, &done), kAccessDenied);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(Seek(handle, 0, kSeekEnd, &position), kOk);
  EXPECT_EQ(position, 0xFFFFFFFFu);
  ASSERT_EQ(Seek(handle, -2, kSeekEnd, &position), kOk);
  EXPECT_EQ(position, 0xFFFFFFFDu);
  ASSERT_EQ(Write(handle, "ABCD", 4, &done), kOk);
  EXPECT_EQ(done, 2);  // as on a full disk: the count comes back short
  ASSERT_EQ(Seek(handle, 0, kSeekSet, &position), kOk);
  ASSERT_EQ(Read(handle, buffer, 4, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), "HEAD");
  ASSERT_EQ(Close(handle), kOk);

  // A file of exactly the largest size ends there.
  std::filesystem::resize_file(C("HUGE.BIN"), 0xFFFFFFFFu);
  ASSERT_EQ(Open("HUGE.BIN", kOpenRead, &handle), kOk);
  ASSERT_EQ(Seek(handle, 0, kSeekEnd, &position), kOk);
  ASSERT_EQ(Read(handle, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(Close(handle), kOk);
}

TEST_F(DosFiles, SeekReadAndWriteByHandle) {
  uint16_t handle = 0;
  ASSERT_EQ(Create("DATA.BIN", 0, &handle), kOk);
  uint16_t done = 0;
  ASSERT_EQ(Write(handle, "HELLO WORLD", 11, &done), kOk);
  EXPECT_EQ(done, 11);
  uint32_t position = 0;
  ASSERT_EQ(Seek(handle, 6, kSeekSet, &position), kOk);
  char buffer[16] = {};
  // Sixteen bytes are asked for and the five up to the end arrive; a short count is no error.
  ASSERT_EQ(Read(handle, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), "WORLD");
  // 11 - 5 = 6 from the end, then 6 - 1 = 5 from the current position.
  ASSERT_EQ(Seek(handle, -5, kSeekEnd, &position), kOk);
  EXPECT_EQ(position, 6u);
  ASSERT_EQ(Seek(handle, -1, kSeekCur, &position), kOk);
  EXPECT_EQ(position, 5u);
  // 5 - 10 lies before the start of the file. The failed seek must leave the position at 5,
  // because the empty write that follows cuts the file there and leaves "HELLO".
  EXPECT_EQ(Seek(handle, -10, kSeekCur, &position), kInvalidFunction);
  EXPECT_EQ(Seek(handle, 0, 3, &position), kInvalidFunction);
  // Writing no bytes ends the file at the position.
  ASSERT_EQ(Write(handle, "", 0, &done), kOk);
  ASSERT_EQ(Close(handle), kOk);
  EXPECT_EQ(vexlo_test::ReadFile(C("DATA.BIN")), "HELLO");

  ASSERT_EQ(Open("DATA.BIN", kOpenRead, &handle), kOk);
  // The access mode given to Open binds the handle, whatever the host file would permit.
  EXPECT_EQ(Write(handle, "X", 1, &done), kAccessDenied);
  ASSERT_EQ(Close(handle), kOk);
  ASSERT_EQ(Open("DATA.BIN", kOpenWrite, &handle), kOk);
  EXPECT_EQ(Read(handle, buffer, 1, &done), kAccessDenied);
  ASSERT_EQ(Write(handle, "J", 1, &done), kOk);  // opening for writing does not truncate
  ASSERT_EQ(Close(handle), kOk);
  EXPECT_EQ(vexlo_test::ReadFile(C("DATA.BIN")), "JELLO");

  // The number is still in `handle`, but it stopped being valid with the Close above.
  EXPECT_EQ(Close(handle), kInvalidHandle);
  EXPECT_EQ(Read(handle, buffer, 1, &done), kInvalidHandle);
  // 3 is not one of the access modes; a folder, even the root, cannot be opened as a file.
  EXPECT_EQ(Open("DATA.BIN", 3, &handle), kInvalidAccess);
  EXPECT_EQ(Open("\\", kOpenRead, &handle), kAccessDenied);
}

TEST_F(DosFiles, AProgramHasTwentyHandlesFiveOfThemStandard) {
  HostWrite("f.txt", "x");
  std::vector<uint16_t> handles;
  uint16_t handle = 0;
  while (Open("F.TXT", kOpenRead, &handle) == kOk) handles.push_back(handle);
  // Twenty handles less the five standard ones leave 5 to 19, so the sixteenth Open fails.
  EXPECT_EQ(handles.size(), 15u);
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(Open("F.TXT", kOpenRead, &handle), kTooManyOpenFiles);
  ASSERT_EQ(Close(handles[3]), kOk);
  EXPECT_EQ(Open("F.TXT", kOpenRead, &handle), kOk);
  // With the table full, the freed handle, number 8, is the only one that can be given out again.
  EXPECT_EQ(handle, handles[3]);
  CloseAllFiles();
  EXPECT_EQ(Open("F.TXT", kOpenRead, &handle), kOk);
  // The standard handles 0 to 4 stay taken when the files are closed.
  EXPECT_EQ(handle, 5);
}

TEST_F(DosFiles, StandardOutputAndDevicesByName) {
  uint16_t done = 0;
  ASSERT_EQ(Write(1, "HI", 2, &done), kOk);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(pc::TheMachine().screen.cells[0][0] & 0xFF, 'H');
  EXPECT_EQ(pc::TheMachine().screen.cells[0][1] & 0xFF, 'I');

  uint16_t handle = 0;
  ASSERT_EQ(Create("NUL", 0, &handle), kOk);
  EXPECT_EQ(Write(handle, "gone", 4, &done), kOk);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(Close(handle), kOk);
  EXPECT_TRUE(HostNames(C("")).empty());
  EXPECT_EQ(pc::TheMachine().screen.cells[0][2] & 0xFF, ' ');
}

TEST_F(DosFiles, FileTimesArePackedLocalTimeAndSurviveLaterWrites) {
  tm local = {};
  // A tm counts years from 1900 and months from 0, so this is 3 May 1989, 14:07:10. With tm_isdst
  // at -1, mktime works out for itself whether summer time applied.
  local.tm_year = 89;
  local.tm_mon = 4;
  local.tm_mday = 3;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 10;
  local.tm_isdst = -1;
  time_t when = mktime(&local);
  HostWrite("plan.dwg", "x");
  timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, C("plan.dwg").c_str(), times, 0), 0);
  // The year counts from 1980, so 1989 is 9, followed by month 5 and day 3: 4608 + 160 + 3 = 4771.
  // Seconds are stored in steps of two, so 10 becomes 5.
  constexpr uint16_t kDate = (9 << 9) | (5 << 5) | 3;
  constexpr uint16_t kTime = (14 << 11) | (7 << 5) | 5;

  uint16_t source = 0, copy = 0, date = 0, time = 0, done = 0;
  ASSERT_EQ(Open("PLAN.DWG", kOpenRead, &source), kOk);
  ASSERT_EQ(GetFileTime(source, &date, &time), kOk);
  EXPECT_EQ(date, kDate);
  EXPECT_EQ(time, kTime);
  // A copy that takes the stamp before it writes keeps it.
  ASSERT_EQ(Create("COPY.DWG", 0, &copy), kOk);
  // The host sets a new modification time at the write that follows, so the stamp must be
  // remembered with the handle and still hold after Close.
  ASSERT_EQ(SetFileTime(copy, date, time), kOk);
  ASSERT_EQ(Write(copy, "data", 4, &done), kOk);
  ASSERT_EQ(Close(copy), kOk);
  ASSERT_EQ(Close(source), kOk);
  struct stat info = {};
  ASSERT_EQ(stat(C("COPY.DWG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, when);

  pc::dos::FindRecord record = {};
  ASSERT_EQ(FindFirst("COPY.DWG", 0, &record), kOk);
  EXPECT_EQ(uint16_t{record.date}, kDate);
  EXPECT_EQ(uint16_t{record.time}, kTime);
  EXPECT_EQ(uint32_t{record.size}, 4u);

  // Before 1980 DOS has no date: the first day it knows.
  timespec early[2] = {{0, 0}, {86400 * 365, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, C("plan.dwg").c_str(), early, 0), 0);
  ASSERT_EQ(FindFirst("PLAN.DWG", 0, &record), kOk);
  EXPECT_EQ(uint16_t{record.date}, (1 << 5) | 1);
}

TEST_F(DosFiles, DeleteKeepsFoldersAndReadOnlyFiles) {
  HostWrite("plan.dwg", "x");
  HostWrite("keep.dwg", "x");
  Top().MakeDir("c/sub");
  ASSERT_EQ(chmod(C("keep.dwg").c_str(), 0444), 0);
  // A folder exists under that name, so the answer is "access denied" and not "file not found".
  EXPECT_EQ(Delete("SUB"), kAccessDenied);
  EXPECT_EQ(Delete("NOSUCH.DWG"), kFileNotFound);
  EXPECT_EQ(Delete("PLAN.DWG"), kOk);
  EXPECT_FALSE(vexlo_test::FileExists(C("plan.dwg")));
  uint8_t attributes = 0;
  ASSERT_EQ(GetAttributes("KEEP.DWG", &attributes), kOk);
  EXPECT_EQ(attributes, kAttrReadOnly);
  // On the host, removing a file depends on the rights of its folder, so unlink would succeed
  // here. The refusal has to come from the read-only attribute.
  EXPECT_EQ(Delete("KEEP.DWG"), kAccessDenied);
  EXPECT_EQ(WriteNew("KEEP.DWG", "y"), kAccessDenied);
  EXPECT_EQ(vexlo_test::ReadFile(C("keep.dwg")), "x");
}

// A disk error goes to the program's critical-error handler, whose answer
// decides what the call returns.
TEST_F(DosFiles, DiskErrorsAskTheCriticalErrorHandler) {
  HostWrite("plan.dwg", "drawing");
  uint16_t handle = 0, done = 0;
  char buffer[16] = {};
  ASSERT_EQ(Open("PLAN.DWG", kOpenRead, &handle), kOk);

  // No handler: the DOS error of the critical error.
  FailHostCallsForTest(EIO, 1);
  EXPECT_EQ(Read(handle, buffer, sizeof buffer, &done), kReadFault);

  {
    // Answer 1 is retry. Two failures ask the handler twice, and the third attempt succeeds. Each
    // handler lives in its own block, so it is off the interrupt before the next one is installed.
    CriticalHandler retry({1});
    FailHostCallsForTest(EIO, 2);
    EXPECT_EQ(Read(handle, buffer, sizeof buffer, &done), kOk);
    // All of the text arrives, so neither the failed attempts nor the earlier read fault moved the
    // file position.
    EXPECT_EQ(std::string(buffer, done), "drawing");
    ASSERT_EQ(retry.calls().size(), 2u);
    // The handler stores the registers before it writes its answer, so these are the values it was
    // called with. The drive in AL counts from A = 0, which makes C 2, while the drive calls count
    // it as 3.
    const pc::Regs& regs = retry.calls()[0];
    EXPECT_EQ(regs.ah() & 0x80, 0) << "a disk error";
    EXPECT_EQ(regs.ah() & 0x01, 0) << "while reading";
    EXPECT_NE(regs.ah() & 0x20, 0) << "ignore allowed";
    EXPECT_EQ(regs.al(), 2) << "drive C";
    EXPECT_EQ(regs.di, 0x0B) << "read fault";
  }
  {
    CriticalHandler ignore({0});
    FailHostCallsForTest(EIO, 1);
    // Ignoring the error makes the read succeed with no bytes.
    EXPECT_EQ(Read(handle, buffer, sizeof buffer, &done), kOk);
    EXPECT_EQ(done, 0);
  }
  {
    CriticalHandler fail({3});
    FailHostCallsForTest(ENOMEDIUM, 1);
    // Answer 3 makes the call return the general failure code, not the specific fault it returns
    // without a handler.
    EXPECT_EQ(Read(handle, buffer, sizeof buffer, &done), kFail);
    EXPECT_EQ(fail.calls().at(0).di, 0x02) << "drive not ready";
  }
  {
    // Ignore is no answer to a failed open: DOS makes it a fail.
    CriticalHandler ignore({0});
    FailHostCallsForTest(EROFS, 1);
    uint16_t other = 0;
    EXPECT_EQ(Create("NEW.DWG", 0, &other), kFail);
    ASSERT_EQ(ignore.calls().size(), 1u);
    EXPECT_EQ(ignore.calls()[0].di, 0x00) << "write protect";
    // The mask picks two bits at once: 0x01 must be set for writing and 0x20 clear, because ignore
    // is not on offer.
    EXPECT_EQ(ignore.calls()[0].ah() & 0x21, 0x01) << "writing, ignore not allowed";
  }
  {
    CriticalHandler abort({2});
    FailHostCallsForTest(EIO, 1);
    // Answer 2 ends the program, so the call does not return: the exception passes through Read to
    // whoever runs the program.
    EXPECT_THROW(Read(handle, buffer, sizeof buffer, &done), pc::ProgramEnd);
  }
  // Errors that are no disk errors never reach the handler.
  CriticalHandler none({1});
  EXPECT_EQ(Open("NOSUCH.DWG", kOpenRead, &handle), kFileNotFound);
  FailHostCallsForTest(EACCES, 1);
  // This handler would answer retry, and with a single failure pending a second attempt would open
  // the file. The error shows that it was not asked.
  EXPECT_EQ(Open("PLAN.DWG", kOpenRead, &handle), kAccessDenied);
  EXPECT_TRUE(none.calls().empty());
}

}  // namespace
}  // namespace dos_test
