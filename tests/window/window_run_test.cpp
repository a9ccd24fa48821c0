// A program run in the window on a virtual X display (Xvfb): what the
// window shows when the program ends, and what it leaves on standard
// output, against a headless run of the same program.
#if __has_include(<SDL2/SDL.h>) && __has_include(<png.h>)

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc/adi/font8x16.h"
#include "pc/window/keyboard.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// An Xvfb server on a display number of its own choosing, for one test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args{xvfb, "-displayfd", fd_text, "-screen", "0", "1280x1024x24",
                                  "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};

bool ReadPng(const std::string& path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = int(png.width);
  image->height = int(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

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

class WindowRun : public ::testing::TestWithParam<Program> {};

TEST_P(WindowRun, WindowShowsWhatHeadlessCapturesAndLeavesItOnStandardOutput) {
  const Program& program = GetParam();
  if (!vexlo_test::FileExists(std::string(VEXLO_BIN_DIR) + "/prmset")) {
    GTEST_SKIP() << "prmset is not built";
  }
  VirtualDisplay x;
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
  Image shot;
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
          uint32_t pixel = shot.At(col * 8 + bit, row * 16 + line);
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
    ::testing::Values(
        Program{"switch help", {"/?"}, {}, 0, "USAGE:  PRMSET [/I0xN] [/N<c><s>]"},
        Program{"driver error", {}, {{"VEXLO_ADI_VECTOR", "none"}}, 1,
                "ADI display driver not found at interrupt 0x7A"}),
    [](const ::testing::TestParamInfo<Program>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(WindowRun, NeedsSdlAndPng) { GTEST_SKIP() << "built without SDL2 or libpng"; }

#endif
