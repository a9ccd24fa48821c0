// The program drive of the build tree and of an installed copy: a user's
// drive seeded from the installed files, never overwriting the user's own.
#include "pc/core/program_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

using vexlo_test::ReadFile;
using vexlo_test::TempDir;

// PREFIX/lib/vexlo with a plot program, PREFIX/share/vexlo/drive with files.
struct Installed {
  TempDir prefix, home;
  std::string programs = prefix.File("lib/vexlo");
  Installed() {
    prefix.MakeDir("lib");
    prefix.MakeDir("lib/vexlo");
    prefix.MakeDir("share");
    prefix.MakeDir("share/vexlo");
    prefix.MakeDir("share/vexlo/drive");
    prefix.Write("lib/vexlo/VEXLO2.OVL", "plot program");
    prefix.Write("share/vexlo/drive/VEXLO-A.CFG", "initial settings");
    prefix.Write("share/vexlo/drive/PLAN.DWG", "a drawing");
  }
  std::string Drive(std::string* problem) const {
    return pc::ProgramDriveFolder(programs, home.path(), problem);
  }
};

TEST(ProgramDrive, TheBuildTreeIsItsOwnProgramDrive) {
  TempDir bin;
  std::string problem = "x";
  EXPECT_EQ(pc::ProgramDriveFolder(bin.path(), "/nonexistent", &problem), bin.path());
  EXPECT_EQ(problem, "");
  EXPECT_EQ(pc::InstalledDriveFiles(bin.path()), "");
}

TEST(ProgramDrive, AnInstalledCopySeedsTheUsersDriveAndKeepsTheirFiles) {
  Installed in;
  std::string problem;
  std::string drive = in.Drive(&problem);
  EXPECT_EQ(drive, in.home.File("vexlo/drive"));
  EXPECT_EQ(problem, "");
  EXPECT_EQ(ReadFile(drive + "/VEXLO-A.CFG"), "initial settings");
  EXPECT_EQ(ReadFile(drive + "/PLAN.DWG"), "a drawing");
  // The plot program is run from where it is installed, through a script.
  std::string script = ReadFile(drive + "/VEXLO2.OVL");
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u) << script;
  EXPECT_NE(script.find("exec '" + in.programs + "/VEXLO2.OVL' \"$@\""), std::string::npos);
  struct stat info = {};
  ASSERT_EQ(stat((drive + "/VEXLO2.OVL").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  // Settings the user saved stay; a file removed comes back; a script that
  // names another installation is written again; nothing is left beside.
  std::filesystem::remove(drive + "/PLAN.DWG");
  in.home.Write("vexlo/drive/VEXLO-A.CFG", "saved settings");
  in.home.Write("vexlo/drive/VEXLO2.OVL", "#!/bin/sh\nexec /old/place/VEXLO2.OVL\n");
  EXPECT_EQ(in.Drive(&problem), drive);
  EXPECT_EQ(ReadFile(drive + "/VEXLO-A.CFG"), "saved settings");
  EXPECT_EQ(ReadFile(drive + "/PLAN.DWG"), "a drawing");
  EXPECT_EQ(ReadFile(drive + "/VEXLO2.OVL"), script);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(drive)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3);
}

TEST(ProgramDrive, WithoutAWritableHomeTheInstalledFilesServe) {
  Installed in;
  in.home.Write("vexlo", "a file where the folder would be");
  std::string problem;
  std::string drive = in.Drive(&problem);
  EXPECT_EQ(drive, std::filesystem::canonical(in.prefix.File("share/vexlo/drive")).string());
  EXPECT_NE(problem.find("cannot make the program drive"), std::string::npos) << problem;
  EXPECT_NE(problem.find("cannot keep settings"), std::string::npos) << problem;

  EXPECT_EQ(pc::ProgramDriveFolder(in.programs, "", &problem), drive);
  EXPECT_NE(problem.find("no home folder"), std::string::npos) << problem;
}

}  // namespace
