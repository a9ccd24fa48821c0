// Which front end a program runs on: a window only on a real display, the
// fallback said in one line, an explicit choice that cannot be served an
// error; and a headless run loads no display library.
#include <sys/stat.h>

#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace {

using vexlo_test::RunOptions;
using vexlo_test::RunProgram;

// An X display number with no server behind it.
std::string DeadXDisplay() {
  for (int number = 4711; number < 4800; ++number) {
    struct stat st;
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (stat(socket.c_str(), &st) != 0) return ":" + std::to_string(number);
  }
  return "";
}

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct Host {
  const char* what;
  std::map<std::string, std::string> env;  // an empty value names nothing
  int exit_code;
  std::string message;  // on standard error
};

TEST(FrontEnd, NoRealDisplayFallsBackOrIsRefusedAndNeverHangs) {
  std::string dead = DeadXDisplay();
  ASSERT_FALSE(dead.empty());
  const Host kHosts[] = {
      {"DISPLAY without a server", {{"DISPLAY", dead}}, 0, "; running headless\n"},
      {"DISPLAY without a server, window asked for",
       {{"DISPLAY", dead}, {"VEXLO_HOST", "window"}},
       1,
       "cannot connect to the X server at DISPLAY=" + dead + "\n"},
      {"WAYLAND_DISPLAY without a compositor",
       {{"WAYLAND_DISPLAY", "vexlo-no-compositor"}},
       0,
       "; running headless\n"},
      {"offscreen video driver",
       {{"DISPLAY", dead}, {"SDL_VIDEODRIVER", "offscreen"}},
       0,
       "SDL_VIDEODRIVER=offscreen shows nothing on a screen); running headless\n"},
      {"dummy video driver, window asked for",
       {{"DISPLAY", dead}, {"SDL_VIDEODRIVER", "dummy"}, {"VEXLO_HOST", "window"}},
       1,
       "SDL_VIDEODRIVER=dummy shows nothing on a screen\n"},
      {"no display named, window asked for",
       {{"VEXLO_HOST", "window"}},
       1,
       "neither DISPLAY nor WAYLAND_DISPLAY names a display\n"},
  };
  for (const Host& host : kHosts) {
    RunOptions options;
    options.keys = " ";
    options.timeout_s = 20;
    options.env = {{"VEXLO_HOST", ""},      {"DISPLAY", ""},         {"WAYLAND_DISPLAY", ""},
                   {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", ""}, {"SDL_AUDIODRIVER", "dummy"}};
    for (const auto& [k, v] : host.env) options.env[k] = v;
    auto r = RunProgram("vexloadi", {"/?"}, options);
    EXPECT_EQ(r.exit_code, host.exit_code) << host.what << "\n" << r.err;
    EXPECT_NE(r.err.find(host.message), std::string::npos) << host.what << "\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1u) << host.what << "\n" << r.err;
    if (host.exit_code == 0) {
      // The program ran headless: the help came out and the key answered it.
      EXPECT_NE(r.out.find("  Input Devices (Mouse)"), std::string::npos) << host.what;
    } else {
      EXPECT_EQ(r.out, "") << host.what;
    }
  }
}

TEST(FrontEnd, AHeadlessRunLoadsNoDisplayLibrary) {
  RunOptions options;
  options.keys = " ";
  // The dynamic loader names every library it opens.
  options.env["LD_DEBUG"] = "files";
  auto r = RunProgram("vexloadi", {"/?"}, options);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(r.err.find("file=libc.so"), std::string::npos) << "the loader said nothing";
  for (const char* library : {"libSDL2", "libX11", "libwayland", "vexlo-window", "vexlo-terminal",
                              "libchafa", "libncurses", "libtinfo"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << library;
}

}  // namespace
