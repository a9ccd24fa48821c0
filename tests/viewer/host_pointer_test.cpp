// The host pointer in the viewer: the crosshair lies under it whichever
// device points and whatever ratio or step the program moves its pointer by
// (the PC watches where the program draws it and sends the counts that bring
// it there), and the wheel zooms around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/adi/adi.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using viewer_test::Picture;

struct Device {
  const char* name;
  const char* pointer_switch;  // "" for the DOS mouse driver found at the start
  const char* setting;         // a setting that plugs the device in, "NAME=VALUE"
};

const Device kDevices[] = {
    {"DOS mouse driver", "", ""},
    {"Microsoft serial mouse", "/M:1", "VEXLO_COM1=mouse:microsoft"},
    {"Mouse Systems serial mouse", "/1", "VEXLO_COM1=mouse:mousesystems"},
    {"bus mouse", "/M:B", "VEXLO_BUS_MOUSE=5"},
    {"tablet", "/M:S1", "VEXLO_COM1=tablet"},
    {"ADI digitizer", "/M:A", "VEXLO_DIGITIZER=1"},
};

// The crosshair: the row and the column holding most dots of an inverted
// black, inside the graphics area.
bool FindCrosshair(const Picture& p, int* x, int* y) {
  const uint32_t inverted = pc::adi::MakePalette()[0xFF];
  auto at = [&](int px, int py) {
    const uint8_t* c = &p.rgb[(size_t(py) * size_t(p.width) + size_t(px)) * 3];
    return ((uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2]) == inverted;
  };
  int best_row = 0, best_column = 0;
  *x = *y = -1;
  for (int py = viewer_test::kCh; py < p.height; ++py) {
    int n = 0;
    for (int px = 0; px < p.width; ++px) n += at(px, py);
    if (n > best_row) best_row = n, *y = py;
  }
  for (int px = 0; px < p.width; ++px) {
    int n = 0;
    for (int py = viewer_test::kCh; py < p.height; ++py) n += at(px, py);
    if (n > best_column) best_column = n, *x = px;
  }
  // Both arms run across most of the viewport.
  return best_row > viewer_test::kW / 2 && best_column > viewer_test::kH / 2;
}

TEST(PointerFollow, TheCrosshairComesUnderTheHostPointerThroughEveryDevice) {
  struct Target {
    int x, y;
  };
  // Far corners and back, each far from the last: a ratio learnt wrong or a
  // drift would show.
  const std::vector<Target> targets = {{700, 500}, {40, 700}, {900, 40}, {480, 380}, {20, 30}};
  std::string keys;
  for (size_t i = 0; i < targets.size(); ++i) {
    keys += "{mouseto " + std::to_string(targets[i].x) + "," + std::to_string(targets[i].y) +
            "}{wait}{shot at" + std::to_string(i) + "}";
  }
  keys += "{Esc}";
  for (const Device& device : kDevices) {
    SCOPED_TRACE(device.name);
    viewer_test::Session s;
    std::filesystem::copy_file(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG", s.folder.File("PLAN.DWG"));
    s.folder.MakeDir("shots");
    s.shots = s.folder.File("shots");
    vexlo_test::RunOptions options;
    options.keys = keys;
    options.cwd = s.folder.path();
    options.env["VEXLO_SCREEN_DIR"] = s.shots;
    options.env["VEXLO_DRIVES"] = "C=" + s.folder.path();
    const std::string setting = device.setting;
    if (!setting.empty()) {
      const size_t eq = setting.find('=');
      options.env[setting.substr(0, eq)] = setting.substr(eq + 1);
    }
    std::vector<std::string> args;
    if (*device.pointer_switch != 0) args.push_back(device.pointer_switch);
    args.push_back("C:\\PLAN.DWG");
    vexlo_test::RunResult r = vexlo_test::RunProgram("vexloadi", args, options);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (size_t i = 0; i < targets.size(); ++i) {
      Picture shot = s.Shot("at" + std::to_string(i));
      ASSERT_TRUE(shot.ok) << r.err;
      int x = 0, y = 0;
      ASSERT_TRUE(FindCrosshair(shot, &x, &y)) << "no crosshair in shot " << i;
      // Within what one count moves the program's pointer (1.5 dots across
      // for the mice).
      EXPECT_NEAR(x, targets[i].x, 2) << "shot " << i;
      EXPECT_NEAR(y, targets[i].y, 2) << "shot " << i;
    }
  }
}

// A zoom puts the program's crosshair in the middle of the new view; it is
// brought back under the host pointer, which has not moved.
TEST(PointerFollow, AfterAZoomTheCrosshairIsUnderThePointerAgain) {
  viewer_test::Session s;
  viewer_test::RunViewer(
      s, "PLAN.DWG",
      "{mouseto 300,300}{click left}{mouseto 500,450}{click left}{wait}{shot zoomed}{Esc}",
      {"PLAN.DWG"});
  Picture shot = s.Shot("zoomed");
  ASSERT_TRUE(shot.ok) << s.err;
  int x = 0, y = 0;
  ASSERT_TRUE(FindCrosshair(shot, &x, &y));
  EXPECT_NEAR(x, 500, 2);
  EXPECT_NEAR(y, 450, 2);
}

void Wheel(viewer_test::Session& s, const std::string& keys) {
  viewer_test::RunViewer(s, "PLAN.DWG", keys, {"PLAN.DWG"});
}

TEST(PointerWheel, ANotchDownIsTheSecondButtonAndUpZoomsByTwoToTheLimit) {
  viewer_test::Session down, home, up, limit;
  // The second button first brings the stored view to the fitted one.
  Wheel(down, "{mouseto 300,300}{click right}{wheel down}{shot it}{Esc}");
  Wheel(home, "{mouseto 300,300}{click right}{click right}{shot it}{Esc}");
  ASSERT_TRUE(down.Shot("it").ok) << down.err;
  EXPECT_TRUE(down.Shot("it") == home.Shot("it"));

  Wheel(up,
        "{mouseto 300,300}{shot fitted}{wheel up}{shot near}{mouseto 600,500}{wheel up}"
        "{shot far}{Esc}");
  EXPECT_FALSE(up.Shot("fitted") == up.Shot("near"));
  EXPECT_FALSE(up.Shot("near") == up.Shot("far"));
  EXPECT_EQ(viewer_test::Beeps(up), 0);
  // Thirteen notches zoom 8192 times; the fourteenth would pass 9000 and
  // beeps, as a window that small does, and so does the fifteenth.
  Wheel(limit, "{mouseto 300,300}" + viewer_test::Repeat("{wheel up}", 15) + "{Esc}");
  EXPECT_EQ(limit.exit_code, 0) << limit.err;
  EXPECT_EQ(viewer_test::Beeps(limit), 2);
}

TEST(PointerWheel, TheFileManagerIgnoresIt) {
  vexlo_test::TempDir folder;
  std::filesystem::copy_file(std::string(VEXLO_BIN_DIR) + "/PLAN.DWG", folder.File("PLAN.DWG"));
  vexlo_test::RunOptions options;
  options.cwd = folder.path();
  options.env["VEXLO_DRIVES"] = "C=" + folder.path();
  options.env["VEXLO_SCREEN_DIR"] = folder.File("shots");
  options.keys = "{Enter}{shot before}{wheel up}{wheel down}{wheel down}{shot after}x";
  vexlo_test::RunResult r = vexlo_test::RunProgram("vexloadi", {}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(vexlo_test::ReadFile(folder.File("shots/before.txt")),
            vexlo_test::ReadFile(folder.File("shots/after.txt")));
  EXPECT_EQ(r.err.find('\a'), std::string::npos) << "no beep";
}

}  // namespace
