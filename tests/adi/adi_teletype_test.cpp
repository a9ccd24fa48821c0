// DOS and BIOS text written while the display driver is in graphics mode is
// drawn on the framebuffer in character cells at the cursor, wraps and
// scrolls as the BIOS does; the viewer's messages are seen.
#include <functional>
#include <string>
#include <vector>

#include "pc/adi/font8x16.h"
#include "pc/core/bios.h"
#include "pc/core/console.h"
#include "pc/core/regs.h"
#include "pc/core/text_screen.h"
#include "pc/dos/drives.h"
#include "tests/adi/adi_fixture.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "tools/lib/dwg_writer.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/startup/program_state.h"

namespace {

using adi_test::AdiTest;

constexpr uint32_t kWhite = 0xFFFFFF;

class GraphicsText : public AdiTest {
 protected:
  // A machine whose key reads are answered at once, its driver in graphics
  // mode (8 x 16 cells); its drives mapped from the settings when asked.
  void StartGraphics(pc::Settings settings = {}, bool map_drives = false) {
    settings.mouse = "none";
    machine_.Boot({.settings = settings, .map_drives = map_drives});
    Initialise(0);
    ASSERT_TRUE(pc::TheMachine().graphics_mode);
    ASSERT_EQ(cw_, 8);
    ASSERT_EQ(ch_, 16);
  }

  // The character a cell shows in white on black; '?' for anything else.
  char CellAt(int column, int row) const {
    for (int code = 0x20; code < 0x7F; ++code) {
      const uint8_t* glyph = pc::Cp437Glyph8x16(uint8_t(code));
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        for (int x = 0; x < 8 && same; ++x) {
          bool on = (glyph[y] & (0x80 >> x)) != 0;
          same = Rgb(column * 8 + x, row * 16 + y) == (on ? kWhite : 0u);
        }
      }
      if (same) return char(code);
    }
    return '?';
  }
  std::string RowText(int row, int columns = -1) const {
    std::string text;
    for (int column = 0; column < (columns < 0 ? columns_ : columns); ++column)
      text += CellAt(column, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST_F(GraphicsText, TheViewersMessagesAreSeenAtTheCursor) {
  using vexlo_tools::DwgWriter;
  vexlo_test::TempDir c;
  struct Message {
    const char* text;
    std::function<bool()> open;
    uint32_t free_memory = 450 * 1024;
  };
  std::vector<uint8_t> old_version = DwgWriter("AC1001").Build();
  DwgWriter many_layers("AC1009");
  for (int i = 0; i < 80; ++i) many_layers.AddLayer("L" + std::to_string(i), 1);
  std::vector<uint8_t> layers = many_layers.Build();
  const Message kMessages[] = {
      {"Unsupported drawing version",
       [&] { return vexloadi::OpenDrawingFromMemory(old_version.data(), old_version.size(), 1); }},
      {"Insufficient memory to display this drawing",
       [&] { return vexloadi::OpenDrawingFromMemory(layers.data(), layers.size(), 1); }, 2000},
      {"Error opening drawing", [] { return vexloadi::OpenDrawing("C:\\NOPE.DWG", 1); }},
  };
  for (const Message& m : kMessages) {
    pc::Settings settings;
    settings.free_memory = m.free_memory;
    settings.start_dir = c.path();
    settings.program_dir = c.path();
    StartGraphics(settings, /*map_drives=*/true);
    vexloadi::ResetProgramState();
    Fill(0, 0, 1023, 767, 3);  // a drawing on the screen
    EXPECT_FALSE(m.open()) << m.text;
    // "\n %s \n press a key ": each line from the left edge, the drawing
    // kept around the cells written.
    EXPECT_EQ(RowText(0, 1), "?") << m.text;
    EXPECT_EQ(RowText(1, int(std::string(m.text).size()) + 2), std::string(" ") + m.text);
    EXPECT_EQ(RowText(2, 13), " press a key") << m.text;
    EXPECT_EQ(Dot(13 * 8, 2 * 16), 3) << "past the cursor";
    vexloadi::CloseDrawing();
  }
}

TEST_F(GraphicsText, TextWrapsAtTheRightEdgeAndScrollsTheScreenAtTheBottom) {
  StartGraphics();
  ASSERT_EQ(columns_, 128);
  ASSERT_EQ(rows_, 48);
  Fill(0, 0, 1023, 767, 3);  // a drawing on the screen
  pc::dos::Puts("\n");
  pc::dos::Puts(std::string(128, 'a').c_str());
  pc::dos::Puts("bc");
  EXPECT_EQ(RowText(1), std::string(128, 'a'));
  EXPECT_EQ(RowText(2, 2), "bc");
  // 45 more lines reach the last row, the 46th scrolls everything up by a
  // row of cells.
  for (int i = 0; i < 45; ++i) pc::dos::Puts("\n");
  pc::dos::Puts("last");
  EXPECT_EQ(RowText(47, 4), "last");
  EXPECT_EQ(Dot(1000, 47 * 16 + 8), 3);
  pc::dos::Puts("\nnext");
  EXPECT_EQ(RowText(46, 4), "last");
  EXPECT_EQ(RowText(47, 4), "next");
  EXPECT_EQ(RowText(1, 2), "bc");
  EXPECT_EQ(RowText(0), std::string(128, 'a'));
  EXPECT_EQ(Dot(1000, 46 * 16 + 8), 3) << "the drawing moved up with the text";
  EXPECT_EQ(Dot(1000, 47 * 16 + 8), 0) << "the row freed at the bottom is black";
}

TEST_F(GraphicsText, BiosTeletypeDrawsTooAndTextModeGetsTheCellsAgain) {
  StartGraphics();
  for (char c : std::string("OK\b!")) {
    pc::Regs r;
    r.ax = uint16_t(0x0E00 | uint8_t(c));
    pc::Int86(0x10, r);
  }
  EXPECT_EQ(RowText(0), "O!");
  // Nothing of it went into the text screen, which the driver hides.
  EXPECT_EQ(pc::ScreenText(pc::TheMachine().screen).find("O!"), std::string::npos);

  Send({18});  // text mode
  pc::dos::Puts("text");
  EXPECT_NE(pc::ScreenText(pc::TheMachine().screen).find("text"), std::string::npos);
  EXPECT_EQ(RowText(0), "O!");
}

TEST_F(GraphicsText, ThePointerStaysOnTopAndLeavesNoDotsBehind) {
  StartGraphics();
  ShowPointer(4, 4);
  pc::dos::Puts("XY");
  HidePointer();
  EXPECT_EQ(RowText(0), "XY");
}

}  // namespace
