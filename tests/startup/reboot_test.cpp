// A machine leaves nothing behind: sessions run one after another in one
// process, each on a machine booted for it, give the same captures and the
// same packet log every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/settings.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/startup.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  const char* name;
  std::vector<std::string> args;  // after the program's own name
  const char* keys;
  const char* capture;  // the file the session's shot gives
};

// Boots a headless machine, runs VEXLOADI on it to its end and ends the
// machine; gives every file the session wrote (captures and the packet
// log) by name.
std::map<std::string, std::string> RunSession(const Session& session,
                                              const vexlo_test::TempDir& drive_c) {
  vexlo_test::TempDir out;
  std::vector<std::string> problems;
  pc::Settings settings = pc::Settings::FromVariables({{"VEXLO_HOST", "headless"},
                                                       {"VEXLO_KEYS", session.keys},
                                                       {"VEXLO_SCREEN_DIR", out.path()},
                                                       {"VEXLO_ADI_LOG", out.File("packets.log")},
                                                       {"VEXLO_DRIVES", "C=" + drive_c.path()}},
                                                      VEXLO_BIN_DIR, &problems);
  EXPECT_TRUE(problems.empty());
  settings.start_dir = drive_c.path();
  std::string tail;
  for (const std::string& arg : session.args) tail += " " + arg;
  vexlo_test::TestMachine machine({.settings = settings,
                                   .headless = true,
                                   .map_drives = true,
                                   .program = "Z:\\VEXLOADI.EXE",
                                   .tail = tail});
  vexloadi::ResetProgramState();
  std::vector<std::string> storage = {"Z:\\VEXLOADI.EXE"};
  storage.insert(storage.end(), session.args.begin(), session.args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  try {
    vexloadi::VexloadiMain(int(storage.size()), argv.data());
  } catch (const pc::ProgramEnd&) {
  }
  machine.End();  // the last screen is written as the machine ends
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    files[entry.path().filename().string()] = vexlo_test::ReadFile(entry.path().string());
  }
  return files;
}

TEST(Reboot, EverySessionOnAFreshMachineGivesTheSameCaptures) {
  vexlo_test::TempDir drive_c;
  drive_c.Write("PLAN.DWG", vexlo_test::ReadFile(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG"));
  const Session sessions[] = {
      {"viewer", {"PLAN.DWG"}, "{shot view}{Esc}", "view.png"},
      {"file manager", {}, "{shot shell}x", "shell.txt"},
  };
  std::map<std::string, std::map<std::string, std::string>> first;
  for (int round = 0; round < 2; ++round) {
    for (const Session& session : sessions) {
      SCOPED_TRACE(std::string(session.name) + ", round " + std::to_string(round + 1));
      std::map<std::string, std::string> files = RunSession(session, drive_c);
      ASSERT_FALSE(files[session.capture].empty());
      // The viewer draws through the display driver; the file manager
      // does not start it.
      ASSERT_EQ(files["packets.log"].empty(), session.args.empty());
      if (round == 0) {
        first[session.name] = files;
        continue;
      }
      const std::map<std::string, std::string>& before = first[session.name];
      ASSERT_EQ(files.size(), before.size());
      for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(files[name] == bytes) << name << " differs from the first round's";
      }
    }
  }
}

}  // namespace
