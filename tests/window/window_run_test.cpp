// Programs run in the window on a virtual X display (Xvfb), against
// headless runs of the same programs: what the window shows, what it
// leaves on standard output, and that closing it ends the program.
#if __has_include(<SDL2/SDL.h>) && __has_include(<png.h>)

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/adi/adi.h"
#include "pc/adi/font8x16.h"
#include "pc/window/keyboard.h"
#include "tests/support/picture.h"
#include "tests/support/test_support.h"
#include "tests/window/x_display.h"

extern char** environ;

namespace {

using vexlo_test::Picture;
using vexlo_test::ReadPng;

// The screen text without trailing blanks and trailing empty lines, as
// the window leaves it on standard output.
std::string Trimmed(const std::string& screen) {
  std::string out;
  size_t kept = 0, start = 0;
  while (start < screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
    if (!line.empty()) kept = out.size();
    start = end + 1;
  }
  out.resize(kept);
  return out;
}

// The code page 437 bytes of a line of the headless screen text.
std::vector<uint8_t> Cp437Line(const std::string& utf8) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t lead = uint8_t(utf8[i++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
    for (int k = 0; k < extra && i < utf8.size(); ++k) c = (c << 6) | (uint8_t(utf8[i++]) & 0x3F);
    uint8_t code = pc::window::UnicodeToCp437(c);
    out.push_back(code != 0 ? code : uint8_t(' '));
  }
  return out;
}

struct Program {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int exit_code;
  const char* expected_output;  // a line the program must leave
};

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.what;
}

class WindowRun : public ::testing::TestWithParam<Program> {};

TEST_P(WindowRun, WindowShowsWhatHeadlessCapturesAndLeavesItOnStandardOutput) {
  const Program& program = GetParam();
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/prmset")) {
    GTEST_SKIP() << "prmset is not built";
  }
  vexlo_test::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";

  vexlo_test::TempDir dir;
  vexlo_test::RunOptions headless;
  headless.env = program.env;
  headless.env["VEXLO_SCREEN_DIR"] = dir.path();
  vexlo_test::RunResult expected = vexlo_test::RunProgram("prmset", program.args, headless);
  ASSERT_EQ(expected.exit_code, program.exit_code) << expected.err;
  std::string screen = vexlo_test::ReadFile(dir.File("last.txt"));
  ASSERT_FALSE(screen.empty());

  vexlo_test::RunOptions windowed;
  windowed.env = program.env;
  windowed.env["VEXLO_HOST"] = "window";
  windowed.env["DISPLAY"] = x.display();
  windowed.env["SDL_VIDEODRIVER"] = "x11";
  windowed.env["SDL_AUDIODRIVER"] = "dummy";
  windowed.env["VEXLO_WINDOW_SHOT"] = dir.File("window.png");
  vexlo_test::RunResult run = vexlo_test::RunProgram("prmset", program.args, windowed);
  ASSERT_EQ(run.exit_code, program.exit_code) << run.err;
  EXPECT_EQ(run.err.find("running headless"), std::string::npos) << run.err;

  // Standard output: the text screen as DOS left it.
  EXPECT_EQ(run.out, Trimmed(screen));
  EXPECT_NE(run.out.find(program.expected_output), std::string::npos) << run.out;

  // The window: each cell drawn from the font in light grey on black; the
  // one cell that differs is the cursor's, with the DOS underline.
  Picture shot;
  ASSERT_TRUE(ReadPng(dir.File("window.png"), &shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 400);
  const uint32_t kGrey = 0xAAAAAA, kBlack = 0x000000;
  std::vector<std::string> lines;
  for (size_t start = 0; start < screen.size();) {
    size_t end = screen.find('\n', start);
    lines.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 25u);
  int differing = 0;
  for (int row = 0; row < 25; ++row) {
    std::vector<uint8_t> codes = Cp437Line(lines[size_t(row)]);
    ASSERT_EQ(codes.size(), 80u) << row;
    for (int col = 0; col < 80; ++col) {
      const uint8_t* glyph = pc::Cp437Glyph8x16(codes[size_t(col)]);
      bool same = true, cursor_like = true;
      for (int line = 0; line < 16; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
          bool set = (glyph[line] & (0x80 >> bit)) != 0;
          uint32_t pixel = shot.Rgb(col * 8 + bit, row * 16 + line);
          same = same && pixel == (set ? kGrey : kBlack);
          bool under = line == 13 || line == 14;
          cursor_like = cursor_like && pixel == (set || under ? kGrey : kBlack);
        }
      }
      if (!same) {
        ++differing;
        EXPECT_TRUE(cursor_like) << "cell " << row << "," << col;
      }
    }
  }
  EXPECT_EQ(differing, 1) << "the cursor";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WindowRun,
    ::testing::Values(Program{"switch help", {"/?"}, {}, 0, "USAGE:  PRMSET [/I0xN] [/N<c><s>]"},
                      Program{"driver error",
                              {},
                              {{"VEXLO_ADI_VECTOR", "none"}},
                              1,
                              "ADI display driver not found at interrupt 0x7A"}),
    [](const ::testing::TestParamInfo<Program>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// A built program started in the window, running while the test looks.
class WindowProgram {
 public:
  WindowProgram(const std::string& program, const std::vector<std::string>& args,
                const std::string& display, const vexlo_test::TempDir& dir,
                const std::vector<std::string>& settings = {})
      : out_path_(dir.File("window.out")), err_path_(dir.File("window.err")) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "VEXLO_", 6) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0)
        env.push_back(*e);
    }
    env.insert(env.end(), {"VEXLO_HOST=window", "DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                           "SDL_AUDIODRIVER=dummy"});
    env.insert(env.end(), settings.begin(), settings.end());
    pid_ = vexlo_test::StartProgram(program, args, env, dir.path(), out_path_, err_path_);
  }
  ~WindowProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Asks the program to end as the desktop does when the window's owner is
  // told to quit; -1 when it does not end within the time.
  int Terminate(int timeout_s) {
    kill(pid_, SIGTERM);
    return Wait(timeout_s);
  }

  // The exit code; -1 when the program does not end within the time.
  int Wait(int timeout_s) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Output() const { return vexlo_test::ReadFile(out_path_); }
  std::string Errors() const { return vexlo_test::ReadFile(err_path_); }

 private:
  pid_t pid_ = 0;
  std::string out_path_;
  std::string err_path_;
};

TEST(WindowRun, GraphicsModeShowsTheFramebufferAndClosingEndsTheProgram) {
  VEXLO_REQUIRE_TESTDATA();
  std::string slide = vexlo_test::TestDataDir() + "/dwg/AC1009/cnc-autolisp__COVRPAGE.DWG";
  ASSERT_TRUE(vexlo_test::FileExists(slide)) << "the shared test data has no " << slide;
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/vexloadi")) {
    GTEST_SKIP() << "vexloadi is not built";
  }
  vexlo_test::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  vexlo_test::XClient client(x.display());
  if (!client.ok()) GTEST_SKIP() << "no X library to look at the window with";

  vexlo_test::TempDir dir;
  vexlo_test::RunOptions headless;
  headless.keys = "{shot viewer}{Esc}";
  headless.env["VEXLO_SCREEN_DIR"] = dir.path();
  vexlo_test::RunResult expected = vexlo_test::RunProgram("vexloadi", {slide}, headless);
  Picture reference;
  if (!ReadPng(dir.File("viewer.png"), &reference)) {
    GTEST_SKIP() << "the viewer shows no graphics screen yet: " << expected.out << expected.err;
  }

  bool uniform = true;
  for (int y = 0; y < reference.height && uniform; ++y) {
    for (int x_pos = 0; x_pos < reference.width && uniform; ++x_pos)
      uniform = reference.Rgb(x_pos, y) == reference.Rgb(0, 0);
  }
  // The drawing is on the screen: the comparison below is of a picture.
  EXPECT_FALSE(uniform);

  // The host pointer stays off the window, so the program's pointer is
  // where the headless one is.
  client.MovePointer(1279, 1023);
  WindowProgram program("vexloadi", {slide}, x.display(), dir);
  ASSERT_TRUE(program.started());
  uint64_t window = client.WaitForWindow("Vexlo");
  ASSERT_NE(window, 0u) << "no window appeared";
  // At the mode's own size the picture fills the window pixel for pixel.
  client.Resize(window, reference.width, reference.height);

  std::vector<uint32_t> shown;
  size_t differing = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!client.Capture(window, reference.width, reference.height, &shown)) continue;
    differing = 0;
    for (int y = 0; y < reference.height; ++y) {
      for (int x_pos = 0; x_pos < reference.width; ++x_pos) {
        if (shown[size_t(y) * size_t(reference.width) + size_t(x_pos)] != reference.Rgb(x_pos, y))
          ++differing;
      }
    }
  } while (differing != 0 && std::chrono::steady_clock::now() < deadline);
  EXPECT_FALSE(shown.empty()) << "the window could not be read";
  EXPECT_EQ(differing, 0u) << "pixels that differ from the headless screen";

  // Closing switches the PC off: the program ends at once with 0 and, as
  // the user has seen the screen, leaves nothing on standard output.
  EXPECT_EQ(program.Terminate(10), 0);
  EXPECT_EQ(program.Output(), "");
}

// A click whose press and release come together (a touchpad's tap) is a
// pick as in a headless run: on the viewpoint dialog's EXIT it closes the
// dialog, and one Esc then leaves the viewer.
TEST(WindowRun, AQuickClickIsAPick) {
  const std::string drawing = std::string(VEXLO_BIN_DIR) + "/PLAN.DWG";
  if (!vexlo_test::FileExists(drawing)) GTEST_SKIP() << "no sample drawing in " << VEXLO_BIN_DIR;
  vexlo_test::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  vexlo_test::XClient client(x.display());
  if (!client.ok()) GTEST_SKIP() << "no X library to drive the window with";
  if (!client.CanType()) GTEST_SKIP() << "no X test extension (libXtst) to type and click with";

  vexlo_test::TempDir dir;
  client.MovePointer(1279, 1023);
  WindowProgram program("vexloadi", {drawing}, x.display(), dir);
  ASSERT_TRUE(program.started());
  uint64_t window = client.WaitForWindow("Vexlo");
  ASSERT_NE(window, 0u) << "no window appeared";
  // At the mode's own size a window pixel is a screen pixel.
  client.Resize(window, 1024, 768);
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  // The pointer over the window takes the keys there.
  client.MovePointerInto(window, 900, 700);
  pause(1500);
  client.Type("c");
  pause(1000);
  // EXIT of the 33 x 19 cell dialog in the middle of the 1024 x 768 screen
  // spans columns 59 to 69 and rows 31 to 32 (cells of 8 x 16); the
  // program's pointer follows the host's there.
  for (int step = 1; step <= 10; ++step) {
    client.MovePointerInto(window, 900 + (512 - 900) * step / 10, 700 + (504 - 700) * step / 10);
    pause(50);
  }
  pause(1000);
  client.Click(1);
  pause(500);
  client.Type("Escape");
  EXPECT_EQ(program.Wait(10), 0) << "the click did not close the dialog\n" << program.Errors();
}

// The crosshair under the host pointer in the window, through the DOS mouse
// driver and a serial mouse, down to the bottom corner of the drawing.
TEST(WindowRun, TheCrosshairLiesUnderTheHostPointer) {
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/vexloadi")) {
    GTEST_SKIP() << "vexloadi is not built";
  }
  vexlo_test::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  vexlo_test::XClient client(x.display());
  if (!client.ok()) GTEST_SKIP() << "no X library to look at the window with";
  const int kWidth = 1024, kHeight = 768;  // the default mode: the window at its own size
  // An inverted black dot: what the crosshair is drawn in over the drawing's ground.
  const uint32_t kInverted = pc::adi::MakePalette()[0xFF];
  struct Mouse {
    const char* name;
    std::vector<std::string> args, settings;
  };
  const Mouse mice[] = {{"DOS mouse driver", {}, {}},
                        {"Microsoft serial mouse", {"/M:1"}, {"VEXLO_COM1=mouse:microsoft"}}};
  for (const Mouse& mouse : mice) {
    SCOPED_TRACE(mouse.name);
    vexlo_test::TempDir dir;
    client.MovePointer(2000, 2000);
    std::vector<std::string> args = mouse.args;
    args.push_back(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG");
    WindowProgram program("vexloadi", args, x.display(), dir, mouse.settings);
    ASSERT_TRUE(program.started());
    uint64_t window = client.WaitForWindow("Vexlo");
    ASSERT_NE(window, 0u) << "no window appeared";
    client.Resize(window, kWidth, kHeight);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The middle, far right, and the bottom left corner of the drawing.
    for (auto [tx, ty] : {std::pair{512, 400}, std::pair{900, 150}, std::pair{12, 715}}) {
      int found_x = -1, found_y = -1;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      do {
        // A person's motion: a few steps, not a jump.
        for (int step = 1; step <= 4; ++step) client.MovePointerInto(window, tx - 8 + 2 * step, ty);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<uint32_t> shown;
        if (!client.Capture(window, kWidth, kHeight, &shown)) continue;
        int best_row = 0, best_column = 0;
        for (int y = 16; y < kHeight; ++y) {
          int n = 0;
          for (int x_pos = 0; x_pos < kWidth; ++x_pos)
            n += shown[size_t(y) * kWidth + x_pos] == kInverted;
          if (n > best_row) best_row = n, found_y = y;
        }
        for (int x_pos = 0; x_pos < kWidth; ++x_pos) {
          int n = 0;
          for (int y = 16; y < kHeight; ++y) n += shown[size_t(y) * kWidth + x_pos] == kInverted;
          if (n > best_column) best_column = n, found_x = x_pos;
        }
      } while ((std::abs(found_x - tx) > 2 || std::abs(found_y - ty) > 2) &&
               std::chrono::steady_clock::now() < deadline);
      EXPECT_NEAR(found_x, tx, 2);
      EXPECT_NEAR(found_y, ty, 2);
    }
    EXPECT_EQ(program.Terminate(10), 0);
  }
}

TEST(WindowRun, AServerThatRefusesUsIsSaidInTheOneLineOfTheFallback) {
  // A server with a cookie the program does not have.
  vexlo_test::TempDir dir;
  std::string add = "xauth -f " + dir.File("cookies") +
                    " add :0 . 0123456789abcdef0123456789abcdef >/dev/null 2>&1";
  if (std::system(add.c_str()) != 0) GTEST_SKIP() << "no xauth to make a cookie with";
  vexlo_test::VirtualDisplay x(dir.File("cookies"));
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  vexlo_test::RunOptions options;
  options.keys = " ";
  options.env = {{"VEXLO_HOST", ""},
                 {"DISPLAY", x.display()},
                 {"XAUTHORITY", dir.File("none")},
                 {"WAYLAND_DISPLAY", ""},
                 {"SDL_VIDEODRIVER", ""}};
  vexlo_test::RunResult r = vexlo_test::RunProgram("vexloadi", {"/?"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("vexlo: no window (cannot connect to the X server at DISPLAY=" +
                       x.display() + " ("),
            0u)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(WindowRun, AWindowDestroyedByAnotherProgramEndsItCleanly) {
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/vexloadi")) {
    GTEST_SKIP() << "vexloadi is not built";
  }
  vexlo_test::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  vexlo_test::XClient client(x.display());
  if (!client.ok()) GTEST_SKIP() << "no X library to look at the window with";
  vexlo_test::TempDir dir;
  WindowProgram program("vexloadi", {std::string(VEXLO_BIN_DIR) + "/PLAN.DWG"}, x.display(), dir);
  ASSERT_TRUE(program.started());
  uint64_t window = client.WaitForWindow("Vexlo");
  ASSERT_NE(window, 0u) << "no window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the drawing is up
  client.Destroy(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Errors();
  EXPECT_EQ(program.Errors().find("X Error"), std::string::npos) << program.Errors();
}

// The X server goes away under the program (the session ends): the program
// ends with a word instead of waiting forever on the dead connection.
TEST(WindowRun, ADisplayThatGoesAwayEndsTheProgram) {
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/vexloadi")) {
    GTEST_SKIP() << "vexloadi is not built";
  }
  auto x = std::make_unique<vexlo_test::VirtualDisplay>();
  if (x->display().empty()) GTEST_SKIP() << "no Xvfb to run the window on";
  const std::string display = x->display();
  vexlo_test::TempDir dir;
  WindowProgram program("vexloadi", {}, display, dir);
  ASSERT_TRUE(program.started());
  {
    vexlo_test::XClient client(display);
    if (!client.ok()) GTEST_SKIP() << "no X library to look at the window with";
    uint64_t window = client.WaitForWindow("Vexlo");
    ASSERT_NE(window, 0u) << "no window appeared";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x.reset();
  // Xlib ends a process whose display is gone with exit code 1.
  EXPECT_EQ(program.Wait(10), 1);
  EXPECT_NE(program.Errors().find("the connection to the display was lost"), std::string::npos)
      << program.Errors();
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(WindowRun, NeedsSdlAndPng) {
  GTEST_SKIP() << "built without SDL2 or libpng";
}

#endif
