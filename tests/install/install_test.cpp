// The installed copy: `cmake --install` into a throw-away prefix and the
// Debian package unpacked into a scratch root, each run from there as a
// user would run it; the file types, the thumbnailer and the menu entry as
// the desktop reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/printer_data.h"

namespace {

namespace fs = std::filesystem;
using vexlo_test::ReadFile;
using vexlo_test::RunOptions;
using vexlo_test::RunResult;
using vexlo_test::TempDir;

// Runs a shell command; its exit code, with its output in `output`.
int Shell(const std::string& command, std::string* output = nullptr) {
  std::string all;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  int status = pclose(pipe);
  if (output != nullptr) *output = all;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveCommand(const std::string& name) {
  return Shell("command -v " + name + " >/dev/null") == 0;
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// A user with an empty home, running installed programs headless.
struct User {
  TempDir home, work, shots;
  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                const std::string& keys) const {
    RunOptions options;
    options.cwd = work.path();
    options.keys = keys;
    options.env["HOME"] = home.path();
    options.env["XDG_DATA_HOME"] = "";
    options.env["VEXLO_SCREEN_DIR"] = shots.path();
    return vexlo_test::RunProgram(program, args, options);
  }
  std::string Drive() const { return home.File(".local/share/vexlo/drive"); }
};

// The installed viewer shows the installed sample as the build's viewer
// does, and plots through the installed plot program with the settings kept
// in the user's drive.
void ExpectInstalledProgramsRun(const std::string& prefix) {
  User user;
  std::string sample = prefix + "/share/vexlo/drive/PLAN.DWG";
  RunResult r = user.Run(prefix + "/bin/vexloadi", {sample}, "{shot plan}{Esc}");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  User built;
  RunResult b =
      built.Run("vexloadi", {std::string(VEXLO_BIN_DIR) + "/PLAN.DWG"}, "{shot plan}{Esc}");
  ASSERT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(ReadFile(user.shots.File("plan.png")), ReadFile(built.shots.File("plan.png")));
  EXPECT_TRUE(vexlo_test::FileExists(user.Drive() + "/VEXLO-A.CFG"));

  // P, 4 (to a file), Enter saves the settings, Enter takes the output name.
  fs::copy_file(sample, user.work.File("PLAN.DWG"));
  r = user.Run(prefix + "/bin/vexloadi", {"PLAN.DWG"}, "p4{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string data = ReadFile(user.work.File("PLAN.LST"));
  auto page = vexlo_tools::DecodePrinterData(std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(page.error, "");
  EXPECT_GT(page.CountDots(), 10000);
  EXPECT_NE(ReadFile(user.Drive() + "/VEXLO-A.CFG"),
            ReadFile(prefix + "/share/vexlo/drive/VEXLO-A.CFG"));

  // prmset writes into the user's drive, not the installed one.
  r = user.Run(prefix + "/bin/prmset", {}, "");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(vexlo_test::FileExists(user.Drive() + "/VEXLOADI.PRM"));
  EXPECT_FALSE(vexlo_test::FileExists(prefix + "/share/vexlo/drive/VEXLOADI.PRM"));

  r = user.Run(prefix + "/bin/vexlo", {"info", "--json", sample}, "");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\"version\":\"AC1009\""), std::string::npos) << r.out;
}

TEST(Install, AnInstalledCopyRunsFromItsPrefix) {
  TempDir prefix;
  std::string log;
  ASSERT_EQ(Shell(Quoted(VEXLO_CMAKE) + " --install " + Quoted(VEXLO_BUILD_DIR) + " --prefix " +
                      Quoted(prefix.path()),
                  &log),
            0)
      << log;
  for (const char* file :
       {"bin/vexloadi", "bin/vexlo2", "bin/prmset", "bin/vexloab", "bin/vexlo",
        "lib/vexlo/VEXLO2.OVL", "lib/vexlo/vexlo-cairo.so", "share/vexlo/drive/VEXLO-A.CFG", "share/vexlo/drive/VEXLO.CFG",
        "share/thumbnailers/vexlo.thumbnailer", "share/mime/packages/vexlo.xml",
        "share/applications/vexloadi.desktop", "share/bash-completion/completions/vexlo",
        "share/man/man1/vexloadi.1.gz", "share/man/man1/vexlo2.1.gz", "share/man/man1/prmset.1.gz",
        "share/man/man1/vexlo.1.gz"}) {
    EXPECT_TRUE(fs::exists(prefix.File(file))) << file;
  }
  ExpectInstalledProgramsRun(prefix.path());
}

TEST(Install, TheDebianPackageInstallsRunsAndRemovesCleanly) {
  if (!HaveCommand("dpkg") || !HaveCommand("dpkg-shlibdeps"))
    GTEST_SKIP() << "dpkg and dpkg-dev are needed to build and try the package";
  TempDir out, root;
  std::string log;
  ASSERT_EQ(Shell("cd " + Quoted(out.path()) + " && " + Quoted(VEXLO_CPACK) + " -G DEB --config " +
                      Quoted(std::string(VEXLO_BUILD_DIR) + "/CPackConfig.cmake"),
                  &log),
            0)
      << log;
  std::string package;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") package = entry.path();
  }
  ASSERT_FALSE(package.empty()) << log;
  std::string fields;
  ASSERT_EQ(Shell("dpkg-deb -f " + Quoted(package) + " Package Depends", &fields), 0) << fields;
  EXPECT_NE(fields.find("Package: vexlo"), std::string::npos) << fields;
  EXPECT_NE(fields.find("libc6"), std::string::npos) << fields;

  // dpkg itself into a scratch root with a database of its own.
  std::string admin = root.File("var/lib/dpkg");
  fs::create_directories(admin + "/updates");
  fs::create_directories(admin + "/info");
  std::ofstream(admin + "/status").close();
  std::string dpkg =
      "dpkg --force-not-root --force-depends --force-script-chrootless --log=/dev/null"
      " --instdir=" +
      Quoted(root.path()) + " --admindir=" + Quoted(admin);
  ASSERT_EQ(Shell(dpkg + " -i " + Quoted(package), &log), 0) << log;
  ExpectInstalledProgramsRun(root.File("usr"));

  ASSERT_EQ(Shell(dpkg + " --purge vexlo", &log), 0) << log;
  // Nothing is left but dpkg's own database.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (!entry.is_directory() && entry.path().string().rfind(admin, 0) != 0)
      left.push_back(entry.path());
  }
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_FALSE(fs::exists(root.File("usr/lib/vexlo")));
}

// The installed file types recognise the real files by their first bytes,
// renamed so that no extension helps, as the desktop's own library reads
// them.
TEST(Install, FileTypesKnowTheRealFilesByTheirFirstBytes) {
  VEXLO_REQUIRE_TESTDATA();
  if (!HaveCommand("update-mime-database") || !HaveCommand("gio"))
    GTEST_SKIP() << "shared-mime-info and gio (libglib2.0-bin) are needed";
  TempDir data, files;
  fs::create_directories(data.File("mime/packages"));
  fs::copy_file(std::string(VEXLO_SOURCE_DIR) + "/packaging/vexlo-mime.xml",
                data.File("mime/packages/vexlo.xml"));
  std::string log;
  ASSERT_EQ(Shell("update-mime-database " + Quoted(data.File("mime")), &log), 0) << log;
  std::string testdata = vexlo_test::TestDataDir();
  struct Case {
    const char* folder;
    const char* type;
  } cases[] = {{"dwg/AC1.40", "image/vnd.dwg"},  {"dwg/AC2.10", "image/vnd.dwg"},
               {"dwg/AC1003", "image/vnd.dwg"},  {"dwg/AC1004", "image/vnd.dwg"},
               {"dwg/AC1006", "image/vnd.dwg"},  {"dwg/AC1009", "image/vnd.dwg"},
               {"sld", "image/x-autocad-slide"}, {"slb", "application/x-autocad-slide-library"}};
  for (const Case& c : cases) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(testdata + "/" + c.folder)) {
      if (++n > 3) break;
      std::string bare = files.File("file" + std::to_string(n));
      fs::copy_file(entry.path(), bare, fs::copy_options::overwrite_existing);
      std::string type;
      Shell("XDG_DATA_HOME=" + Quoted(data.path()) +
                " XDG_DATA_DIRS=/usr/share gio info -a standard::content-type " + Quoted(bare),
            &type);
      EXPECT_NE(type.find(std::string("content-type: ") + c.type + "\n"), std::string::npos)
          << entry.path() << ": " << type;
    }
  }
}

TEST(Install, TheMenuEntryAndTheThumbnailerAreValid) {
  std::string source = std::string(VEXLO_SOURCE_DIR) + "/packaging/";
  if (HaveCommand("desktop-file-validate")) {
    std::string log;
    EXPECT_EQ(Shell("desktop-file-validate " + Quoted(source + "vexloadi.desktop"), &log), 0)
        << log;
  }
  std::string thumbnailer = ReadFile(source + "vexlo.thumbnailer");
  EXPECT_NE(thumbnailer.find("\nExec=vexlo thumbnail -s %s %i %o\n"), std::string::npos);
  // Every type the thumbnailer and the menu entry name is one the package
  // defines or the shared database has.
  std::string types = ReadFile(source + "vexlo-mime.xml");
  for (const char* type : {"image/vnd.dwg", "image/x-autocad-slide"}) {
    EXPECT_NE(types.find(std::string("type=\"") + type + "\""), std::string::npos) << type;
    EXPECT_NE(thumbnailer.find(type), std::string::npos) << type;
  }
  std::string log;
  EXPECT_EQ(Shell("bash -n " + Quoted(source + "vexlo.bash-completion"), &log), 0) << log;
}

}  // namespace
