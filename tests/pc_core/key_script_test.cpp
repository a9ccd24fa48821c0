// Key scripts: line breaks and comments in a file, and the errors a script
// can hold, each named with its position.
#include "pc/core/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::ScriptItem;

// The items in a short form: a key word in hexadecimal, "shot:NAME", "wait".
std::vector<std::string> Items(const std::string& script, const std::string& file) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(pc::ParseKeyScript(script, file, &items, &error)) << error;
  std::vector<std::string> out;
  for (const ScriptItem& item : items) {
    char key[8];
    std::snprintf(key, sizeof key, "%04X", item.key);
    out.push_back(item.kind == ScriptItem::kShot   ? "shot:" + item.name
                  : item.kind == ScriptItem::kWait ? std::string("wait")
                                                   : std::string(key));
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(KeyScriptFile, LineBreaksAreNoKeysAndHashLinesAreComments) {
  // An editor's last line break types nothing; a shot on each line is a
  // shot each.
  EXPECT_EQ(Items("{shot a}\n{shot b}\n", "keys.txt"), (Strings{"shot:a", "shot:b"}));
  EXPECT_EQ(Items("# the viewer {unclosed\r\nab\r\n{Enter}# not a comment\n", "keys.txt"),
            (Strings{"1E61", "3062", "1C0D", "0423", "3920", "316E", "186F", "1474", "3920", "1E61",
                     "3920", "2E63", "186F", "326D", "326D", "1265", "316E", "1474"}));
  EXPECT_EQ(Items("#\n#\n", "keys.txt"), Strings{});
  // In VEXLO_KEYS itself a line break is a key like any other.
  EXPECT_EQ(Items("a\nb", ""), (Strings{"1E61", "1C0D", "3062"}));
}

TEST(KeyScriptFile, AWrongItemIsAnErrorNamingItsPosition) {
  struct Case {
    const char* script;
    const char* file;
    const char* error;
  };
  const Case kCases[] = {
      {"ab{Foo}", "", "VEXLO_KEYS, character 3: \"{Foo}\" is not an item"},
      {"ab{shot x", "", "VEXLO_KEYS, character 3: \"{\" has no closing \"}\""},
      {"ab\n  x{shot", "k.txt", "k.txt, line 2, column 4: \"{\" has no closing \"}\""},
      {"{shot a\n}", "k.txt", "k.txt, line 1, column 1: \"{\" has no closing \"}\""},
      {"# {\n\n{mouse 1}", "k.txt", "k.txt, line 3, column 1: \"{mouse 1}\" is not an item"},
      {"{shot ../up}", "", "\"{shot ../up}\" names no file inside the capture folder"},
      {"{shot a/b}", "", "\"{shot a/b}\" names no file inside the capture folder"},
      {"{shot /tmp/x}", "", "\"{shot /tmp/x}\" names no file inside the capture folder"},
      {"{shot ..}", "", "\"{shot ..}\" names no file inside the capture folder"},
      {"{shot }", "", "\"{shot }\" names no file inside the capture folder"},
      {"{shot}", "", "\"{shot}\" names no file inside the capture folder"},
  };
  for (const Case& c : kCases) {
    std::vector<ScriptItem> items;
    std::string error;
    EXPECT_FALSE(pc::ParseKeyScript(c.script, c.file, &items, &error)) << c.script;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << "\n" << error;
  }
}

}  // namespace
