// Runs VEXLOADI headless on the sample drawings with a key and pointer
// script and reads back the screens it captured, decoded to colours, to
// compare them with each other or with the reviewed pictures in
// tests/golden/viewer/. After a deliberate change of what the viewer shows,
// run with VEXLO_UPDATE_GOLDEN=1 to record the pictures again, and look at
// every one before committing it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/picture.h"
#include "tests/support/test_support.h"

namespace viewer_test {

// The screen of the default display mode (1024 x 768, cells of 8 x 16)
// with the prompt rows and the screen menu columns cut off, as VEXLOADI asks
// for them without /N.
constexpr int kW = 959;  // pixdots
constexpr int kH = 703;  // piydots
constexpr int kCh = 16;  // character cell height
constexpr int kCw = 8;   // and width

struct Picture {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const Picture& o) const {
    return ok && o.ok && width == o.width && height == o.height && rgb == o.rgb;
  }
};

inline Picture Decode(const std::string& path) {
  Picture p;
  vexlo_test::Picture read;
  p.ok = vexlo_test::ReadPng(path, &read);
  p.width = read.width;
  p.height = read.height;
  p.rgb = std::move(read.dots);
  return p;
}

inline std::string Repeat(const std::string& item, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += item;
  return s;
}

// Pointer moves of the DOS mouse in counts (1.5 dots across and 1 dot up or
// down per count), split into reports of at most 100 counts.
inline std::string MouseBy(int dx_counts, int dy_counts) {
  std::string s;
  while (dx_counts != 0 || dy_counts != 0) {
    int x = std::max(-100, std::min(100, dx_counts));
    int y = std::max(-100, std::min(100, dy_counts));
    s += "{mouse " + std::to_string(x) + "," + std::to_string(y) + "}";
    dx_counts -= x;
    dy_counts -= y;
  }
  return s;
}

inline const std::string kPick = "{down left}{up left}";
// The pointer to (0, 1) whatever its place: the arrow keys stop there.
inline const std::string kHome = Repeat("{Left}", 60) + Repeat("{Down}", 45);

struct Session {
  int exit_code = -1;
  std::string out, err;
  std::string shots;  // the folder of the captures
  vexlo_test::TempDir folder;
  Picture Shot(const std::string& name) const { return Decode(shots + "/" + name + ".png"); }
};

// The beeps of a run: the headless speaker is a BEL on standard error.
inline int Beeps(const Session& s) {
  return int(std::count(s.err.begin(), s.err.end(), '\a'));
}

// Copies the sample drawings into a folder of their own, starts VEXLOADI on
// one of them and types the script.
inline void RunViewer(Session& s, const std::string& file, const std::string& keys,
                      const std::vector<std::string>& samples = {"MODEL.DWG", "PART.DWG",
                                                                 "PLAN.DWG"}) {
  for (const std::string& name : samples) {
    std::filesystem::copy_file(std::string(VEXLO_BIN_DIR) + "/" + name, s.folder.File(name));
  }
  s.folder.MakeDir("shots");
  s.shots = s.folder.File("shots");
  vexlo_test::RunOptions options;
  options.keys = keys;
  options.env["VEXLO_SCREEN_DIR"] = s.shots;
  options.env["VEXLO_DRIVES"] = "C=" + s.folder.path();
  options.cwd = s.folder.path();
  auto r = vexlo_test::RunProgram("vexloadi", {"C:\\" + file}, options);
  s.exit_code = r.exit_code;
  s.out = r.out;
  s.err = r.err;
}

// Compares a capture with its reviewed picture, or records it.
inline void ExpectGolden(const Session& s, const std::string& name) {
  const std::string golden =
      std::string(VEXLO_SOURCE_DIR) + "/tests/golden/viewer/" + name + ".png";
  const std::string actual = s.shots + "/" + name + ".png";
  if (vexlo_test::RecordingGoldens()) {
    std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
    std::fprintf(stderr, "recorded %s: look at it before committing\n", golden.c_str());
    return;
  }
  Picture want = Decode(golden), got = Decode(actual);
  ASSERT_TRUE(got.ok) << "no capture " << actual << "\n" << s.err;
  ASSERT_TRUE(want.ok) << "no picture " << golden << " (record it with VEXLO_UPDATE_GOLDEN=1)";
  if (!(want == got)) {
    const std::string keep = testing::TempDir() + name + ".actual.png";
    std::filesystem::copy_file(actual, keep, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << name << " differs from " << golden << "; it is drawn now as " << keep
                  << ". After a deliberate change run with VEXLO_UPDATE_GOLDEN=1.";
  }
}

}  // namespace viewer_test
