// The VEXLO_* settings: a value that cannot be used is said with what is
// used instead, and the README's table of settings is the code's.
#include "pc/core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Variables come in as a map, not through setenv, so a case can give one setting by itself and
// leaves nothing to undo in the process environment.
pc::Settings Take(const std::map<std::string, std::string>& variables,
                  std::vector<std::string>* problems) {
  return pc::Settings::FromVariables(variables, "/prog", problems);
}

TEST(Settings, AValueThatCannotBeUsedIsSaidWithWhatIsUsedInstead) {
  struct Case {
    const char* name;
    const char* value;
    const char* said;
  };
  // Each row sets one variable. The third text is looked for inside the message, so a row may hold
  // the whole sentence or just the part that matters, such as "using 20".
  const Case kCases[] = {
      {"VEXLO_HOST", "junk",
       "VEXLO_HOST=\"junk\" is not window, terminal or headless; the front end is chosen as "
       "without it"},
      {"VEXLO_MOUSE", "usb", "VEXLO_MOUSE=\"usb\" is not auto or none; using auto"},
      {"VEXLO_MACHINE", "ps2",
       "VEXLO_MACHINE=\"ps2\" is not a machine profile (vga, mcga, ega, ega-mono, video7, tseng, "
       "paradise, genoa, nsi, cga, mono, hercules, stb, toshiba, nec, pc3270, sigma, att, att-deb, "
       "wyse, fullpage, tecmar); using vga"},
      {"VEXLO_IDLE_EXIT", "junk",
       "VEXLO_IDLE_EXIT=\"junk\" is not a number from 1 to 999999; "
       "using 20"},
      {"VEXLO_IDLE_EXIT", "0", "using 20"},
      {"VEXLO_FREE_MEMORY", "12Q", "VEXLO_FREE_MEMORY=\"12Q\" is not a number of bytes"},
      {"VEXLO_FREE_MEMORY", "1e6", "using 16384K"},
      {"VEXLO_FREE_MEMORY", "", "using 16384K"},
      {"VEXLO_FREE_MEMORY", "-1", "using 16384K"},
      {"VEXLO_FREE_MEMORY", "1KB", "using 16384K"},
      {"VEXLO_FREE_MEMORY", "4096M", "using 16384K"},
      {"VEXLO_KEYS_FILE", "/nonexistent/keys",
       "VEXLO_KEYS_FILE=\"/nonexistent/keys\" cannot be "
       "read (No such file or directory); no key script"},
      {"VEXLO_KEYS_FILE", "/dev/zero",
       "VEXLO_KEYS_FILE=\"/dev/zero\" is not a file of text; no key script"},
      {"VEXLO_KEYS_FILE", "/tmp", "VEXLO_KEYS_FILE=\"/tmp\" is not a file of text; no key script"},
      {"VEXLO_SCREENDIR", "/tmp", "VEXLO_SCREENDIR is not a setting of this PC; ignored"},
      {"VEXLO_COM1", "modem",
       "VEXLO_COM1=\"modem\" is not tablet, mouse:microsoft, mouse:mousesystems, a host serial "
       "device (/dev/...) or none; the port stays empty"},
      {"VEXLO_BUS_MOUSE", "7",
       "VEXLO_BUS_MOUSE=\"7\" is not an interrupt line (2, 3, 4, 5) or none; no bus mouse"},
      {"VEXLO_DIGITIZER", "yes", "is not 1 or 0; no digitizer driver is installed"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> problems;
    pc::Settings s = Take({{c.name, c.value}}, &problems);
    // ASSERT, because problems[0] is read next. Exactly one message is wanted: a bad value is said
    // once and brings no further complaints.
    ASSERT_EQ(problems.size(), 1u) << c.name << "=" << c.value;
    EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
    // A default-built Settings is the yardstick: after a refused value these fields must equal
    // those of a PC where the variable was not set at all.
    pc::Settings defaults;
    EXPECT_EQ(s.host, defaults.host);
    EXPECT_EQ(s.mouse, defaults.mouse);
    EXPECT_EQ(s.profile, defaults.profile);
    EXPECT_EQ(s.idle_exit, defaults.idle_exit);
    EXPECT_EQ(s.free_memory, defaults.free_memory);
    EXPECT_EQ(s.com1, defaults.com1);
    EXPECT_EQ(s.digitizer, defaults.digitizer);
    // Matters for the VEXLO_KEYS_FILE rows: a missing path, a device and a folder must all leave
    // the PC without a key script, not with an empty one.
    EXPECT_FALSE(s.keys_given);
  }
}

TEST(Settings, FreeMemoryTakesBytesKilobytesAndMegabytes) {
  // The upper values sit at the edge of 32 bits: 4095M is 4293918720 and still fits, while 4096M
  // would be exactly 2^32 and is among the refused values above. The suffix counts in either case,
  // so 600K and 600k are both 614400.
  const std::pair<const char*, uint32_t> kValues[] = {
      {"0", 0},        {"2000", 2000},         {"600K", 600 * 1024},       {"600k", 600 * 1024},
      {"1M", 1048576}, {"4095M", 4095u << 20}, {"4294967295", 0xFFFFFFFFu}};
  for (const auto& [value, bytes] : kValues) {
    std::vector<std::string> problems;
    EXPECT_EQ(Take({{"VEXLO_FREE_MEMORY", value}}, &problems).free_memory, bytes) << value;
    EXPECT_TRUE(problems.empty()) << value;
  }
}

TEST(Settings, KeysComeFromTheVariableOrTheFile) {
  vexlo_test::TempDir dir;
  dir.Write("keys.txt", std::string("{Esc}\n"));
  std::vector<std::string> problems;
  pc::Settings s = Take({{"VEXLO_KEYS_FILE", dir.File("keys.txt")}}, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.keys, "{Esc}\n");
  EXPECT_EQ(s.keys_file, dir.File("keys.txt"));
  // With both variables set the keys given directly win. The file's name is not kept either, and
  // the unused file is reported.
  s = Take({{"VEXLO_KEYS", "x"}, {"VEXLO_KEYS_FILE", dir.File("keys.txt")}}, &problems);
  EXPECT_EQ(s.keys, "x");
  EXPECT_EQ(s.keys_file, "");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("is not read: VEXLO_KEYS is set"), std::string::npos);

  // A script is never longer than 4 MB; a longer file is no script.
  dir.Write("long.txt", std::string((4 << 20) + 1, 'x'));
  // Emptied so that the single message counted below belongs to the long file and not to the clash
  // before it.
  problems.clear();
  s = Take({{"VEXLO_KEYS_FILE", dir.File("long.txt")}}, &problems);
  EXPECT_FALSE(s.keys_given);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("is longer than 4 MB; no key script"), std::string::npos);
}

// The README's table of settings: "| `VEXLO_NAME` | what it does |".
std::map<std::string, std::string> ReadmeSettings() {
  // Read from the source tree at run time, so the test needs that tree in place and not just the
  // built program.
  std::istringstream readme(vexlo_test::ReadFile(std::string(VEXLO_SOURCE_DIR) + "/README.md"));
  std::map<std::string, std::string> rows;
  std::string line;
  const std::string start = "| `VEXLO_";
  while (std::getline(readme, line)) {
    if (line.compare(0, start.size(), start) != 0) continue;
    size_t name_end = line.find("` | ");
    // The expectation reports a malformed row but does not stop the loop; the check after it keeps
    // npos out of the index sums below.
    EXPECT_NE(name_end, std::string::npos) << line;
    if (name_end == std::string::npos) continue;
    // For "| `VEXLO_KEYS` | text |" the name starts at 3 and name_end is 13, so 10 characters are
    // taken. The separator is 4 characters long, which puts the text at 17.
    std::string name = line.substr(3, name_end - 3);
    std::string text = line.substr(name_end + 4);
    // The size is tested first because size() - 2 is unsigned and would wrap round for a text
    // shorter than two characters.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, " |") == 0)
      text.resize(text.size() - 2);
    // emplace keeps the first row when a name comes twice and returns false in second, which is
    // what reports the duplicate.
    EXPECT_TRUE(rows.emplace(name, text).second) << "twice in the README: " << name;
  }
  return rows;
}

TEST(Settings, TheReadmeTableIsTheCodesTable) {
  std::map<std::string, std::string> readme = ReadmeSettings();
  std::set<std::string> in_code;
  for (const pc::SettingRow& row : pc::SettingRows()) {
    in_code.insert(row.name);
    auto found = readme.find(row.name);
    if (found == readme.end()) {
      // Not fatal, so one run prints a ready README line for each missing setting. The continue
      // keeps the end iterator from being read below.
      ADD_FAILURE() << row.name << " is missing from the README; its line:\n| `" << row.name
                    << "` | " << row.readme << " |";
      continue;
    }
    EXPECT_EQ(found->second, row.readme) << row.name << ": the README says otherwise";
  }
  // The other direction: the loop above cannot notice a README row whose setting is gone from the
  // code.
  for (const auto& [name, text] : readme)
    EXPECT_TRUE(in_code.count(name)) << name << " is in the README but no setting of the PC";
}

}  // namespace
