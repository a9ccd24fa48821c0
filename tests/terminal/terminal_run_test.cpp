// The programs in a real terminal (tmux), used as a person would: keys
// typed with send-keys, the screen read with capture-pane, and the
// terminal's state (alternate screen, mouse and keypad modes, cursor, the
// line settings) looked at after the program has gone.
#if __has_include(<chafa/chafa.h>) && __has_include(<term.h>)

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/test_support.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool HaveTmux() {
  return Shell("command -v tmux").find("tmux") != std::string::npos;
}

// One tmux server of its own with one pane running a plain shell.
class Tmux {
 public:
  Tmux(int columns, int rows) {
    static int count = 0;
    socket_ = "vexlo-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    dir_.Write("tmux.conf", "set -g default-terminal tmux-256color\nset -g status off\n");
    Run("-u -f " + dir_.File("tmux.conf") + " new-session -d -x " + std::to_string(columns) +
        " -y " + std::to_string(rows) + " " +
        Quoted("cd " + dir_.path() +
               " && exec env -u DISPLAY -u WAYLAND_DISPLAY bash --norc --noprofile"));
    Type("echo READY-$((1+1))");
    WaitFor("READY-2");
  }
  ~Tmux() { Run("kill-server"); }

  std::string Run(const std::string& arguments) {
    return Shell("tmux -L " + socket_ + " " + arguments);
  }
  // Types a command line into the shell.
  void Type(const std::string& line) {
    Run("send-keys -l " + Quoted(line));
    Run("send-keys Enter");
  }
  void Keys(const std::string& keys) { Run("send-keys " + keys); }
  std::string Screen() { return Run("capture-pane -p"); }
  std::string Flag(const std::string& name) {
    std::string v = Run("display -p '#{" + name + "}'");
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
  }
  // Waits until the screen shows `text`; false after the timeout.
  bool WaitFor(const std::string& text, int timeout_ms = 15000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The process the shell runs in the foreground.
  pid_t Child() {
    pid_t shell = pid_t(std::stol(Flag("pane_pid")));
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                           "/children");
    long pid = 0;
    children >> pid;
    return pid_t(pid);
  }
  const vexlo_test::TempDir& dir() const { return dir_; }

  // The terminal as the shell had it: main screen, no mouse or keypad
  // modes, the cursor shown, the line settings as saved before.
  void ExpectRestored() {
    EXPECT_EQ(Flag("alternate_on"), "0");
    EXPECT_EQ(Flag("mouse_any_flag"), "0");
    EXPECT_EQ(Flag("mouse_sgr_flag"), "0");
    EXPECT_EQ(Flag("keypad_cursor_flag"), "0");
    EXPECT_EQ(Flag("cursor_flag"), "1");
    Type("stty -g > after.stty; cmp -s before.stty after.stty && echo SAME-$((6*7))");
    EXPECT_TRUE(WaitFor("SAME-42")) << Screen();
  }

 private:
  vexlo_test::TempDir dir_;
  std::string socket_;
};

std::string Program(const std::string& name) {
  return std::string(VEXLO_BIN_DIR) + "/" + name;
}
std::string Probe() {
  return std::string(VEXLO_BIN_DIR) + "/../tests/probe/vexlo_terminal_probe";
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalRun, SwitchHelpPagesThroughAndStaysOnTheScreenAfterwards) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Program("vexloadi") + " /?; echo END-$?");
  ASSERT_TRUE(t.WaitFor("press a key for more.")) << t.Screen();
  EXPECT_EQ(t.Flag("alternate_on"), "1");
  EXPECT_NE(t.Screen().find("VEXLOADI [d:] [filename]"), std::string::npos);
  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("END-")) << t.Screen();
  // The last page as DOS left it is on the shell's screen.
  EXPECT_NE(t.Screen().find("Input Devices (Mouse)"), std::string::npos) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, TheDefaultInATerminalWithoutADisplayIsTheTerminal) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; env -u VEXLO_HOST " + Program("vexloadi") + " /?; echo END-$?");
  ASSERT_TRUE(t.WaitFor("press a key for more.")) << t.Screen();
  EXPECT_EQ(t.Flag("alternate_on"), "1");
  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("END-0")) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, ADrawingIsShownInCellsFollowsTheMouseAndEscClosesIt) {
  VEXLO_REQUIRE_TESTDATA();
  Tmux t(100, 40);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Program("vexloadi") + " " +
         Program("PLAN.DWG") + "; echo END-$?");
  // The picture: many cells of block and line characters.
  bool shown = false;
  for (int waited = 0; waited < 15000 && !shown; waited += 100) {
    std::string screen = t.Screen();
    int drawn = 0;
    for (unsigned char c : screen) drawn += c >= 0xE2;  // lead bytes of U+2000 on
    shown = drawn > 200;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(shown) << t.Screen();
  EXPECT_EQ(t.Flag("alternate_on"), "1");
  EXPECT_EQ(t.Flag("cursor_flag"), "0");
  // The mouse moves the viewer's crosshair: the picture changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string before = t.Screen();
  t.Keys("-H 1b 5b 3c 33 35 3b 33 30 3b 31 30 4d");  // motion to column 30, row 10
  bool moved = false;
  for (int waited = 0; waited < 5000 && !moved; waited += 50) {
    moved = t.Screen() != before;
    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(moved) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("END-0")) << t.Screen();
  t.ExpectRestored();
}

// In cells the display driver's font is only blocks: the viewer's menus,
// lists and dialogs are written as the terminal's own characters, small
// terminal or large.
TEST_F(TerminalRun, TheViewersMenusAndDialogsReadInCells) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    Tmux t(columns, rows);
    t.Type("VEXLO_HOST=terminal VEXLO_TERMINAL_PICTURE=cells " + Program("vexloadi") + " " +
           Program("PLAN.DWG") + "; echo END-$?");
    ASSERT_TRUE(t.WaitFor("File: PLAN.DWG")) << t.Screen();
    EXPECT_NE(t.Screen().find("ESC  FILES  OPTIONS  UTILITY"), std::string::npos) << t.Screen();
    t.Keys("o");
    EXPECT_TRUE(t.WaitFor("CAMERA")) << t.Screen();
    for (const char* item : {"BLOCKS", "LAYERS", "PLOT", "VPORTS"})
      EXPECT_NE(t.Screen().find(item), std::string::npos) << item << "\n" << t.Screen();
    auto gone = [&t](const std::string& text) {
      for (int waited = 0; waited < 15000; waited += 50) {
        if (t.Screen().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
    };
    t.Keys("Escape");
    ASSERT_TRUE(gone("CAMERA")) << t.Screen();
    t.Keys("l");
    // Every layer of the list on a line of its own.
    EXPECT_TRUE(t.WaitFor("FURNITURE")) << t.Screen();
    for (const char* item : {"WALLS", "DOORS", "WINDOWS", "TEXT", "TITLE", "EXIT"})
      EXPECT_NE(t.Screen().find(item), std::string::npos) << item << "\n" << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(gone("FURNITURE")) << t.Screen();
    t.Keys("c");
    EXPECT_TRUE(t.WaitFor("Longitude")) << t.Screen();
    EXPECT_NE(t.Screen().find("Latitude"), std::string::npos) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(gone("Longitude")) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("END-0")) << t.Screen();
  }
}

// The terminal's title names the host folder the shell is in, and the
// host file of the drawing on the screen while it is viewed.
TEST_F(TerminalRun, TheTitleShowsTheHostPathOfWhatIsOnTheScreen) {
  Tmux t(80, 25);
  t.dir().Write("sheets/bridge sheet A.dwg", std::string("AC1009") + std::string(594, '\0'));
  std::string folder = t.dir().path() + "/sheets";
  auto title_is = [&](const std::string& wanted) {
    for (int waited = 0; waited < 15000; waited += 50) {
      if (t.Flag("pane_title") == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  t.Type("cd sheets && HOME=/nowhere VEXLO_HOST=terminal " + Program("vexloadi") + "; echo END-$?");
  EXPECT_TRUE(title_is("Vexlo \u2014 " + folder)) << t.Flag("pane_title");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("BRIDGE~1 DWG")) << t.Screen();
  t.Keys("v");
  EXPECT_TRUE(title_is("Vexlo \u2014 " + folder + "/bridge sheet A.dwg")) << t.Flag("pane_title");
  t.Keys("Escape");
  EXPECT_TRUE(title_is("Vexlo \u2014 " + folder)) << t.Flag("pane_title");
  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("END-0")) << t.Screen();
}

TEST_F(TerminalRun, KeysAndAMouseClickReachTheProgram) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Probe() + "; echo END-$?");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  EXPECT_EQ(t.Flag("mouse_sgr_flag"), "1");
  t.Keys("F1");
  t.Keys("C-Left");
  t.Keys("C-c");
  t.Keys("a");
  ASSERT_TRUE(t.WaitFor("key 1E61")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("key 011B")) << t.Screen();
  // A left click on column 11, row 6 (1-based): the DOS driver's text
  // mode counts 8 pixels to a cell.
  t.Keys("-H 1b 5b 3c 30 3b 31 31 3b 36 4d");
  t.Keys("-H 1b 5b 3c 30 3b 31 31 3b 36 6d");
  ASSERT_TRUE(t.WaitFor("press 0 at 80,40")) << t.Screen();
  std::string screen = t.Screen();
  size_t f1 = screen.find("key 3B00"), ctrl_left = screen.find("key 7300"),
         ctrl_c = screen.find("key 2E03"), a = screen.find("key 1E61");
  ASSERT_NE(f1, std::string::npos) << screen;
  ASSERT_NE(ctrl_left, std::string::npos) << screen;
  ASSERT_NE(ctrl_c, std::string::npos) << screen;
  EXPECT_LT(f1, ctrl_left);
  EXPECT_LT(ctrl_left, ctrl_c);
  EXPECT_LT(ctrl_c, a);
  t.Keys("q");
  ASSERT_TRUE(t.WaitFor("END-3")) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, WithoutAPointerTheTerminalKeepsItsMouse) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal VEXLO_MOUSE=none " + Probe() +
         "; echo END-$?");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse absent")) << t.Screen();
  EXPECT_EQ(t.Flag("mouse_sgr_flag"), "0");
  EXPECT_EQ(t.Flag("mouse_any_flag"), "0");
  t.Keys("q");
  ASSERT_TRUE(t.WaitFor("END-3")) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, ASmallTerminalWaitsForAResize) {
  Tmux t(70, 20);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Probe() + "; echo END-$?");
  ASSERT_TRUE(t.WaitFor("The terminal is 70 x 20; Vexlo needs at least 80 x 25.")) << t.Screen();
  t.Run("resize-window -x 80 -y 25");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  t.Run("resize-window -x 120 -y 40");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  t.Keys("b");
  ASSERT_TRUE(t.WaitFor("key 3062")) << t.Screen();
  // Too small again, then Ctrl-C there switches the PC off.
  t.Run("resize-window -x 60 -y 20");
  ASSERT_TRUE(t.WaitFor("Vexlo needs at least 80 x 25")) << t.Screen();
  t.Keys("C-c");
  ASSERT_TRUE(t.WaitFor("END-0")) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, CtrlCReachesTheProgramAndStopsOneThatReadsNoKeys) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Probe() + " stuck; echo END-$?");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  // The keyboard buffer fills (15 keys), then Ctrl-C switches the PC off.
  for (int i = 0; i < 16; ++i) t.Keys("C-c");
  ASSERT_TRUE(t.WaitFor("END-130")) << t.Screen();
  EXPECT_NE(t.Screen().find("stopped with Ctrl-C"), std::string::npos) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, AStoppedProgramGivesTheTerminalBackAndTakesItAgainOnFg) {
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Probe() + "; echo END-$?");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  pid_t child = t.Child();
  ASSERT_GT(child, 0);
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  ASSERT_TRUE(t.WaitFor("Stopped")) << t.Screen();
  EXPECT_EQ(t.Flag("alternate_on"), "0");
  EXPECT_EQ(t.Flag("mouse_sgr_flag"), "0");
  t.Type("fg");
  ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
  EXPECT_EQ(t.Flag("alternate_on"), "1");
  EXPECT_EQ(t.Flag("mouse_sgr_flag"), "1");
  t.Keys("z");
  ASSERT_TRUE(t.WaitFor("key 2C7A")) << t.Screen();
  // The shell went on when the program stopped (END-148); after fg it
  // waits for the program alone.
  t.Keys("q");
  for (int waited = 0; waited < 10000 && t.Flag("alternate_on") != "0"; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  t.ExpectRestored();
}

TEST(TerminalLibraries, AHeadlessRunLoadsNone) {
  vexlo_test::RunOptions options;
  options.keys = " ";
  options.env["LD_DEBUG"] = "files";  // the loader names every library it opens
  vexlo_test::RunResult r = vexlo_test::RunProgram("vexloadi", {"/?"}, options);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(r.err.find("file=libc.so"), std::string::npos) << "the loader said nothing";
  for (const char* library : {"libtinfo", "libchafa", "libglib", "vexlo-terminal"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << library;
}

TEST_F(TerminalRun, AProgramKilledInGraphicsModeGivesTheTerminalBack) {
  VEXLO_REQUIRE_TESTDATA();
  Tmux t(80, 25);
  t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Program("vexloadi") + " " +
         Program("PLAN.DWG") + "; echo END-$?");
  ASSERT_TRUE(t.WaitFor("\u2580\u2580\u2580\u2580")) << t.Screen();  // the picture's edge
  EXPECT_EQ(t.Flag("cursor_flag"), "0");
  pid_t child = t.Child();
  ASSERT_GT(child, 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_TRUE(t.WaitFor("END-143")) << t.Screen();
  t.ExpectRestored();
}

TEST_F(TerminalRun, ATerminalFrontEndThatCannotServeSaysWhy) {
  // Not a terminal at all.
  std::string out = Shell("VEXLO_HOST=terminal " + Program("vexloadi") +
                          " /? </dev/null >/dev/null; echo END-$?");
  EXPECT_NE(out.find("standard input and output are not a terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("END-1"), std::string::npos) << out;
  // A picture mode nobody has.
  Tmux t(80, 25);
  t.Type("VEXLO_HOST=terminal VEXLO_TERMINAL_PICTURE=ascii " + Program("vexloadi") +
         " /?; echo END-$?");
  ASSERT_TRUE(t.WaitFor("END-1")) << t.Screen();
  EXPECT_NE(t.Screen().find("it must be cells, sixels or kitty"), std::string::npos) << t.Screen();
}

TEST_F(TerminalRun, TheTerminalIsGivenBackWhenTheProgramIsKilledOrCrashes) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal_number));
    Tmux t(80, 25);
    t.Type("stty -g > before.stty; VEXLO_HOST=terminal " + Probe() + "; echo END-$?");
    ASSERT_TRUE(t.WaitFor("probe ready, mouse present")) << t.Screen();
    pid_t child = t.Child();
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, signal_number), 0);
    // The program is gone (its exit code is the signal's, or a sanitizer's
    // when it reports the crash).
    for (int waited = 0; waited < 10000 && t.Child() != 0; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(t.Child(), 0) << t.Screen();
    t.ExpectRestored();
  }
}

}  // namespace

#endif
