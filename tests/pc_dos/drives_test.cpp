// Drives, current directories, directories made and removed, disk space,
// and host paths typed on the command line.
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/core/machine.h"
#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc::dos;

// Drive 0 means the current drive; otherwise 1 is A, so 3 is C and 26 is Z. The result has no
// drive letter or leading backslash, and the root is "". The 64 bytes hold the longest DOS path of
// 63 characters and its closing zero.
std::string CurrentDirectory(uint8_t drive = 0) {
  char buffer[64] = {};
  EXPECT_EQ(GetCurrentDirectory(drive, buffer), kOk);
  return buffer;
}

using DosDrives = DosTest;

TEST_F(DosDrives, DrivesComeFromTheSettings) {
  // Without VEXLO_DRIVES: C is the start folder, Z the program drive.
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_TRUE(DriveExists(3));
  EXPECT_TRUE(DriveExists(26));
  EXPECT_FALSE(DriveExists(4));
  EXPECT_EQ(CurrentDirectory(), "");
  Top().Write("prog/VEXLO-A.CFG", "cfg");
  std::string content;
  EXPECT_EQ(ReadAll("Z:\\VEXLO-A.CFG", &content), kOk);

  Top().MakeDir("archive");
  Top().Write("cad/plan.dwg", "plan");
  // A lower-case letter and a blank after the semicolon are accepted. E names a folder that is not
  // there and "junk" has no letter and path; both are dropped without harming the entries beside
  // them. Z stays mapped although the list does not name it.
  Boot("c=" + Top().File("cad") + "; D=" + Top().File("archive") + ";E=/no/such/folder;junk");
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_TRUE(DriveExists(4));
  EXPECT_FALSE(DriveExists(5));
  EXPECT_TRUE(DriveExists(26));
  EXPECT_EQ(ReadAll("C:\\PLAN.DWG", &content), kOk);
  EXPECT_EQ(SetCurrentDrive(4), kOk);
  EXPECT_EQ(GetCurrentDrive(), 4);
  // A refused switch must leave the current drive as it was, which the next line checks.
  EXPECT_EQ(SetCurrentDrive(5), kInvalidDrive);
  EXPECT_EQ(GetCurrentDrive(), 4);
  // A path without a letter now means D, whose folder is empty; finding C's PLAN.DWG here would
  // mean the switch had no effect on lookups.
  EXPECT_EQ(ReadAll("PLAN.DWG", &content), kFileNotFound);

  // Without C the first mapped drive is current.
  Boot("D=" + Top().File("archive"));
  EXPECT_EQ(GetCurrentDrive(), 4);
}

TEST_F(DosDrives, EachDriveKeepsItsCurrentDirectory) {
  Top().MakeDir("c/acad/dwg");
  EXPECT_EQ(ChangeDirectory("ACAD\\DWG"), kOk);
  EXPECT_EQ(CurrentDirectory(), "ACAD\\DWG");
  EXPECT_EQ(ChangeDirectory(".."), kOk);
  EXPECT_EQ(CurrentDirectory(), "ACAD");
  EXPECT_EQ(ChangeDirectory("..\\..\\..\\.."), kOk);  // the root is as far as it goes
  EXPECT_EQ(CurrentDirectory(), "");
  // Forward slashes, lower case and a slash at the end are taken, but the directory is kept in its
  // DOS form, "ACAD".
  EXPECT_EQ(ChangeDirectory("C:/acad/"), kOk);
  EXPECT_EQ(CurrentDirectory(3), "ACAD");
  // Changing Z's directory leaves the current drive and C's directory alone.
  Top().MakeDir("prog/sub");
  EXPECT_EQ(ChangeDirectory("Z:\\SUB"), kOk);
  EXPECT_EQ(CurrentDirectory(26), "SUB");
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(CurrentDirectory(), "ACAD");
  // A missing folder, an empty path, a drive that is not mapped, and a folder one level too deep.
  // None may move the current directory: the change to "DWG" further down only works from ACAD.
  for (const char* bad : {"NOSUCH", "", "Q:\\", "\\ACAD\\DWG\\X"}) {
    EXPECT_EQ(ChangeDirectory(bad), kPathNotFound) << bad;
  }
  HostWrite("acad/plan.dwg", "x");
  // A path whose last part is a file gives the same error as one that does not exist.
  EXPECT_EQ(ChangeDirectory("\\ACAD\\PLAN.DWG"), kPathNotFound);
  char buffer[64];
  EXPECT_EQ(GetCurrentDirectory(5, buffer), kInvalidDrive);
  // A renamed folder takes the current directory with it; folders are not
  // moved into other folders.
  EXPECT_EQ(ChangeDirectory("DWG"), kOk);
  // The current directory is ACAD\DWG here, so the renamed folder is its parent and only the first
  // part of the path changes.
  EXPECT_EQ(Rename("\\ACAD", "\\CAD"), kOk);
  EXPECT_EQ(CurrentDirectory(), "CAD\\DWG");
  // The target lies inside the folder being moved, which would make the folder its own descendant.
  EXPECT_EQ(Rename("\\CAD", "\\CAD\\DWG\\X"), kAccessDenied);
}

TEST_F(DosDrives, DirectoriesAreMadeAsSpelledAndRemovedOnlyWhenFree) {
  EXPECT_EQ(MakeDirectory("Sub"), kOk);
  EXPECT_TRUE(vexlo_test::FileExists(C("Sub")));
  // Names that differ only in case are one DOS name, so this must fail and not make a second host
  // folder beside "Sub".
  EXPECT_EQ(MakeDirectory("SUB"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("NOSUCH\\X"), kPathNotFound);
  // DOS keeps paths of at most 63 characters below the root.
  std::string deep = "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGG";
  // Makes one level at a time, since a folder cannot be made under a missing one. Starting at 1
  // skips the leading backslash; each later backslash, and the end of the string, closes a prefix:
  // first "\AAAAAAAA", last the whole of deep.
  for (size_t at = 1; at <= deep.size(); ++at) {
    if (at == deep.size() || deep[at] == '\\') {
      EXPECT_EQ(MakeDirectory(deep.substr(0, at).c_str()), kOk);
    }
  }
  // deep has 61 characters after its leading backslash. "\HH" makes that 64, one too many, while
  // "\H" on the next line makes exactly 63.
  EXPECT_EQ(MakeDirectory((deep + "\\HH").c_str()), kPathNotFound);
  EXPECT_EQ(MakeDirectory((deep + "\\H").c_str()), kOk);

  ASSERT_EQ(ChangeDirectory("SUB"), kOk);
  // A current directory has an error of its own. Going back to the root frees the folder, so the
  // refusal after that is due to the file in it.
  EXPECT_EQ(RemoveDirectory("\\SUB"), kCurrentDirectory);
  ASSERT_EQ(ChangeDirectory("\\"), kOk);
  HostWrite("Sub/plan.dwg", "x");
  EXPECT_EQ(RemoveDirectory("SUB"), kAccessDenied);
  ASSERT_EQ(Delete("SUB\\PLAN.DWG"), kOk);
  EXPECT_EQ(RemoveDirectory("SUB"), kOk);
  EXPECT_FALSE(vexlo_test::FileExists(C("Sub")));
  EXPECT_EQ(RemoveDirectory("SUB"), kPathNotFound);
  EXPECT_EQ(RemoveDirectory("\\"), kAccessDenied);
}

// Free space and used space (total less free) as the host counts them,
// each held to what a signed long shows.
void ExpectDiskFigures(uint8_t drive, const std::string& host_folder) {
  uint32_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(DiskFree(drive, &free_bytes, &total_bytes), kOk);
  struct statvfs info = {};
  ASSERT_EQ(statvfs(host_folder.c_str(), &info), 0);
  uint64_t block = info.f_frsize;
  // f_bavail leaves out blocks the host reserves for privileged users, while the used count is
  // taken from f_bfree. Reserved blocks therefore count as neither free nor used, and the total
  // can be less than the size of the disk.
  uint64_t free_real = uint64_t(info.f_bavail) * block;
  uint64_t used_real = uint64_t(info.f_blocks - info.f_bfree) * block;
  // With 10 GB free the expected figure is 2147483647. Free and used are capped separately, so
  // their sum is at most 4294967294 and the total still fits in 32 bits.
  EXPECT_EQ(free_bytes, std::min<uint64_t>(free_real, 0x7FFFFFFF));
  EXPECT_EQ(uint32_t(total_bytes - free_bytes), std::min<uint64_t>(used_real, 0x7FFFFFFF));
  EXPECT_LE(free_bytes, 0x7FFFFFFFu);
  EXPECT_LE(uint32_t(total_bytes - free_bytes), 0x7FFFFFFFu);
}

TEST_F(DosDrives, DiskFiguresAreTheHostsAsFarAsALongHoldsThem) {
  ExpectDiskFigures(0, C(""));
  uint32_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(DiskFree(0, &free_bytes, &total_bytes), kOk);
  // Guards against a total that merely repeats the free figure, which would show a disk with
  // nothing on it.
  EXPECT_GT(total_bytes - free_bytes, 0u) << "the disk the tests run on holds files";
  EXPECT_EQ(DiskFree(26, &free_bytes, &total_bytes), kOk);
  EXPECT_EQ(DiskFree(5, &free_bytes, &total_bytes), kInvalidDrive);
}

TEST_F(DosDrives, DiskFiguresOfASmallDiskAreExact) {
  Top().MakeDir("small");
  std::string folder = Top().File("small");
  // Mounting needs privileges that many test environments lack, so a refusal skips the test and
  // does not fail it.
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  // Unmounts on every way out, including an ASSERT that returns early, and before the fixture's
  // own temporary folder is destroyed.
  struct Unmount {
    std::string folder;
    ~Unmount() { umount(folder.c_str()); }
  } unmount{folder};
  // Exactly one megabyte, which fills whole memory pages; tmpfs counts in pages, so the used
  // figure comes out with no rounding.
  Top().Write("small/one megabyte", std::string(1 << 20, 'x'));
  Boot("D=" + folder);
  uint32_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(DiskFree(4, &free_bytes, &total_bytes), kOk);
  // Both figures are far below the cap: 4194304 in total, 1048576 used, 3145728 free. Here an
  // error of a single block would show, which the cap can hide on a large disk.
  EXPECT_EQ(total_bytes, 4u << 20);
  EXPECT_EQ(total_bytes - free_bytes, 1u << 20);
  ExpectDiskFigures(4, folder);
  // Drops the drives while the tmpfs is still mounted: the unmount runs only when the test body
  // ends, and a host refuses it while something there is in use.
  pc::dos::ResetDrives();
}

TEST_F(DosDrives, TheWorkingFolderInsideADriveIsItsCurrentDirectory) {
  Top().MakeDir("cad/work/Sheets of 1991");
  Top().Write("cad/work/Sheets of 1991/plan.dwg", "plan");
  Top().MakeDir("archive");
  pc::Settings settings;
  // The start folder lies two levels inside C's folder. C still starts at cad, and the rest of the
  // path becomes the current directory, with the long name shown by its alias.
  settings.start_dir = Top().File("cad/work/Sheets of 1991");
  settings.program_dir = Top().File("prog");
  settings.drives = "C=" + Top().File("cad") + ";D=" + Top().File("archive");
  Boot(settings);
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(CurrentDirectory(), "WORK\\SHEETS~1");
  std::string content;
  EXPECT_EQ(ReadAll("PLAN.DWG", &content), kOk);
  EXPECT_EQ(content, "plan");

  // Inside D, and outside every drive.
  settings.start_dir = Top().File("archive");
  // Maps the drives again from the changed settings without starting a new machine.
  InitDrives(settings);
  EXPECT_EQ(GetCurrentDrive(), 4);
  EXPECT_EQ(CurrentDirectory(), "");
  // The program folder lies in neither C nor D. The current drive falls back to C at its root and
  // does not become the program drive.
  settings.start_dir = Top().File("prog");
  InitDrives(settings);
  EXPECT_EQ(GetCurrentDrive(), 3);
  EXPECT_EQ(CurrentDirectory(), "");
}

TEST_F(DosDrives, HostPathArgumentsBecomeDosPaths) {
  HostWrite("sub dir/Plan.dwg", "plan");
  Top().Write("elsewhere/House.dwg", "house");
  Top().Write("elsewhere/other.sld", "slide");
  Top().MakeDir("folder");
  struct Case {
    std::string arg;
    std::string dos;
  };
  // The order of the rows matters, because an argument outside the drives maps a new one:
  // House.dwg takes D, other.sld finds its folder already on D, and "../folder" takes E. Paths
  // starting with "./" or "../" are taken from the start folder, which is C's.
  const Case cases[] = {
      {"./sub dir/Plan.dwg", "C:\\SUBDIR~1\\PLAN.DWG"},
      {C("sub dir/../sub dir/Plan.dwg"), "C:\\SUBDIR~1\\PLAN.DWG"},
      {"./sub dir", "C:\\SUBDIR~1"},
      {"./", "C:\\"},
      // Outside every drive: its folder becomes the next free drive.
      {Top().File("elsewhere/House.dwg"), "D:\\HOUSE.DWG"},
      {Top().File("elsewhere/other.sld"), "D:\\OTHER.SLD"},
      {"../folder", "E:\\"},
      // Everything else passes unchanged.
      {"PLAN", "PLAN"},
      {"plan.txt", "plan.txt"},
      {"/ACAD", "/ACAD"},
      {"/I0x7B", "/I0x7B"},
      {"A:\\PLAN.DWG", "A:\\PLAN.DWG"},
      {"C:/PLAN.DWG", "C:/PLAN.DWG"},
      // A host path that names nothing: a file no drive holds.
      {"./no/such.dwg", "NUL\\SUCH.DWG"},
      {Top().File("no such file.dwg"), "NUL\\MISSING.DWG"},
      {"./nothing", "NUL\\NOTHING"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostArgToDos(c.arg), c.dos) << c.arg;
  std::string content;
  // Shows that D was really mapped by the conversion and that the path is not just well formed.
  EXPECT_EQ(ReadAll("D:\\HOUSE.DWG", &content), kOk);
  EXPECT_EQ(content, "house");

  const char* home = std::getenv("HOME");
  // Copied into a string because setenv may invalidate the text that getenv returned; afterwards
  // the pointer only tells whether HOME was set.
  std::string saved = home ? home : "";
  setenv("HOME", C("sub dir").c_str(), 1);
  EXPECT_EQ(HostArgToDos("~/Plan.dwg"), "C:\\SUBDIR~1\\PLAN.DWG");
  // The environment belongs to the whole process, so it is put back for later tests, and an unset
  // HOME is unset again and not left empty.
  if (home) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(DosDrives, ABareLongNameInTheCurrentFolderIsThatFile) {
  HostWrite("Plan of 1991.dwg", "plan");
  HostWrite("short.dwg", "short");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // A bare name is looked up in the real working folder of the process, so the test has to move
  // there.
  ASSERT_EQ(chdir(C("").c_str()), 0);
  // The result is only stored here. The checks that can end the test come after the working folder
  // is restored, so a wrong path does not strand later tests in this one's temporary folder.
  std::string dos = HostArgToDos("Plan of 1991.dwg");
  EXPECT_EQ(HostArgToDos("short.dwg"), "short.dwg");  // DOS finds an 8.3 name itself
  EXPECT_EQ(HostArgToDos("Missing long name.dwg"), "Missing long name.dwg");
  ASSERT_EQ(chdir(saved), 0);
  // Only the drive is checked, not the alias; reading the file below proves that the rest of the
  // path is right.
  ASSERT_EQ(dos.substr(0, 3), "C:\\");
  std::string content;
  EXPECT_EQ(ReadAll(dos.c_str(), &content), kOk);
  EXPECT_EQ(content, "plan");
}

TEST_F(DosDrives, AChildSeesTheSameDrives) {
  Top().MakeDir("c/acad");
  // The folder's name contains ";", "=", "|" and "%", the signs that the saved state itself is
  // written with, so it survives only if they are escaped and read back properly.
  Top().MakeDir("a;b=c|d%e");
  Top().Write("a;b=c|d%e/x.dwg", "x");
  EXPECT_EQ(HostArgToDos(Top().File("a;b=c|d%e/x.dwg")), "D:\\X.DWG");
  ASSERT_EQ(ChangeDirectory("ACAD"), kOk);
  ASSERT_EQ(SetCurrentDrive(4), kOk);
  std::string state = SaveDriveState();

  // Stands in for the start of a child process: once the drives are gone, the saved text is all
  // that can bring them back.
  ResetDrives();
  EXPECT_FALSE(DriveExists(3));
  ASSERT_TRUE(RestoreDriveState(state));
  EXPECT_EQ(GetCurrentDrive(), 4);
  EXPECT_EQ(CurrentDirectory(3), "ACAD");
  std::string content;
  EXPECT_EQ(ReadAll("X.DWG", &content), kOk);
  std::string host;
  // VEXLO2.OVL was never created: a missing last part still gives a host path, while a missing
  // folder on the way is an error.
  ASSERT_EQ(DosPathToHost("Z:\\VEXLO2.OVL", &host), kOk);
  EXPECT_EQ(host, Top().File("prog") + "/VEXLO2.OVL");
  EXPECT_EQ(DosPathToHost("Z:\\NOSUCH\\VEXLO2.OVL", &host), kPathNotFound);

  // In turn: empty text, a current drive that is not mapped, a host folder that is not an absolute
  // path, an unknown key, and an escape that is not hexadecimal.
  for (const char* bad :
       {"", "current=Q", "current=C;C=relative|", "what=ever", "current=C;C=%zz|"}) {
    EXPECT_FALSE(RestoreDriveState(bad)) << bad;
  }
}

// The plot program runs on its parent's names: after a delete, a rename
// and a copy in the parent, every name the parent holds is the same file in
// the child, and a name whose file went stays gone.
TEST_F(DosDrives, AChildSeesTheNamesItsParentHolds) {
  // Each file holds its own letter, so the contents tell later which sheet an alias really opens.
  for (const char* sheet : {"A", "B", "C", "D"})
    HostWrite(std::string("bridge sheet ") + sheet + ".dwg", sheet);
  Top().MakeDir("c/sub");
  HostWrite("PLAN.DWG", "plan");
  EXPECT_EQ(Find("*.DWG", 0),
            (std::vector<std::string>{"BRIDGE~1.DWG", "BRIDGE~2.DWG", "BRIDGE~3.DWG",
                                      "BRIDGE~4.DWG", "PLAN.DWG"}));
  ASSERT_EQ(Delete("BRIDGE~1.DWG"), kOk);
  ASSERT_EQ(Rename("BRIDGE~2.DWG", "B.DWG"), kOk);
  // Room for 8 characters, the dot, 3 more and the closing zero.
  char name[13];
  // Asks which name the copy will have in SUB before it is made. Sheet D is number 4 in the root
  // but the first of its kind in SUB, hence BRIDGE~1.DWG. Creating that name then makes a host
  // file with the long name, not one called BRIDGE~1.DWG.
  ASSERT_EQ(CopyName("BRIDGE~4.DWG", "SUB\\", name), kOk);
  EXPECT_STREQ(name, "BRIDGE~1.DWG");
  ASSERT_EQ(WriteNew("SUB\\BRIDGE~1.DWG", "D copied"), kOk);
  EXPECT_EQ(vexlo_test::ReadFile(C("sub/bridge sheet D.dwg")), "D copied");
  std::string state = SaveDriveState();

  ResetDrives();
  ASSERT_TRUE(RestoreDriveState(state));
  std::string content;
  // Numbering the remaining sheets afresh would give C and D the numbers 1 and 2, and these names
  // would open the wrong drawings. They must stay unknown.
  EXPECT_EQ(ReadAll("BRIDGE~1.DWG", &content), kFileNotFound);
  EXPECT_EQ(ReadAll("BRIDGE~2.DWG", &content), kFileNotFound);
  for (auto [dos, bytes] :
       std::vector<std::pair<const char*, const char*>>{{"BRIDGE~3.DWG", "C"},
                                                        {"BRIDGE~4.DWG", "D"},
                                                        {"B.DWG", "B"},
                                                        {"PLAN.DWG", "plan"},
                                                        {"SUB\\BRIDGE~1.DWG", "D copied"}}) {
    EXPECT_EQ(ReadAll(dos, &content), kOk) << dos;
    EXPECT_EQ(content, bytes) << dos;
  }
  // A file the child meets first is named as the parent would name it.
  HostWrite("bridge sheet E.dwg", "E");
  // Sheet E gets 5 although 1 and 2 are free again, so a name the parent once used for another
  // file is not given out anew.
  EXPECT_EQ(Find("BRIDGE*.DWG", 0),
            (std::vector<std::string>{"BRIDGE~3.DWG", "BRIDGE~4.DWG", "BRIDGE~5.DWG"}));
}

// The host's title shows the host path behind a DOS path, from the home
// folder as "~", and is given to the front end only when it changes.
TEST_F(DosDrives, TheTitleShowsTheHostPathBehindADosPath) {
  // A front end that only records the titles it is given, so that calls which pass nothing on can
  // be seen by their absence.
  struct Titles : pc::FrontEnd {
    void Idle() override {}
    void SetTitle(const std::string& title) override { shown.push_back(title); }
    std::vector<std::string> shown;
  };
  auto front = std::make_unique<Titles>();
  // Taken before ownership moves to the machine; it stays valid as long as this front end is
  // installed there.
  Titles* titles = front.get();
  pc::TheMachine().front = std::move(front);
  const char* home = std::getenv("HOME");
  std::string saved_home = home != nullptr ? home : "";
  setenv("HOME", Top().path().c_str(), 1);
  Top().MakeDir("c/cad projects");
  HostWrite("cad projects/bridge sheet A.dwg", "A");
  ShowHostTitle("C:\\CADPRO~1\\BRIDGE~1.DWG");
  // Six calls give four titles. This one repeats the title already shown, and NOSUCH.DWG below has
  // no host file to show, so neither reaches the front end.
  ShowHostTitle("C:\\CADPRO~1\\BRIDGE~1.DWG");
  ShowHostTitle("C:\\CADPRO~1");
  ShowHostTitle("C:\\NOSUCH.DWG");
  ShowHostTitle("C:\\");
  // C's folder no longer lies under the home folder, so the same DOS path now shows its host path
  // in full.
  setenv("HOME", "/nowhere", 1);
  ShowHostTitle("C:\\CADPRO~1");
  if (saved_home.empty())
    unsetenv("HOME");
  else
    setenv("HOME", saved_home.c_str(), 1);
  EXPECT_EQ(titles->shown,
            (std::vector<std::string>{"Vexlo \u2014 ~/c/cad projects/bridge sheet A.dwg",
                                      "Vexlo \u2014 ~/c/cad projects", "Vexlo \u2014 ~/c",
                                      "Vexlo \u2014 " + C("cad projects")}));
}

}  // namespace
}  // namespace dos_test
