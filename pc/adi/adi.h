// The resident ADI display driver of the PC: its screen mode and layout, the
// palette, the framebuffer with the driver's own pointer, and the packet
// handler the programs call. Only pc/adi/ includes this.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/machine.h"
#include "pc/core/regs.h"

namespace pc {
class Machine;
}

namespace pc::adi {

// The packet opcodes the driver answers. The programs keep their own list
// (AdiOpcode in common/kinit.h) on purpose: the driver is resident on the PC,
// built apart from the programs and knowing nothing of their headers, as
// theirs know nothing of its. tests/adi/adi_opcodes_test.cpp pins the two
// lists to each other.
enum Opcode : int16_t {
  kInitialise = 1,
  kTerminate = 2,
  kClear = 3,
  kVector = 5,
  kTextMode = 18,
  kGraphicsMode = 19,
  kFillBox = 27,
  kSaveSize = 28,
  kSaveArea = 29,
  kRestoreArea = 30,
  kText = 31,
  kInterfaceLine = 32,
  kShowPointer = 33,
  kHidePointer = 34,
};

// ---- Screen mode and layout (mode.cpp) ----

struct Mode {
  int width = 1024;  // dots
  int height = 768;
  int cell_width = 8;  // character cell in dots
  int cell_height = 16;
  int pixel_width = 1;  // pixwid : pixhgt, the shape of one dot
  int pixel_height = 1;
};

// "WxH", "WxH:CWxCH" or "WxH:CWxCH:PWxPH" (the last part for dots that are
// not square); false with the reason when the text makes no sense.
bool ParseMode(const std::string& text, Mode* mode, std::string* error);

// pconfig bits: the areas a caller asks to keep free of the drawing.
constexpr uint16_t kConfigPromptArea = 0x0001;
constexpr uint16_t kConfigScreenMenu = 0x0002;
// Text rows of the command prompt area at the bottom of the screen, and
// text columns of the screen menu area at the right.
constexpr int kPromptRows = 3;
constexpr int kScreenMenuColumns = 8;

// The screen is laid out in character rows: row 0 is the status row (the
// viewer's menu bar), the graphics area starts below it at screen y = one
// cell height, and the prompt rows and menu columns, when asked for, are cut
// off the bottom and the right.
struct Layout {
  int pixdots = 0;  // highest x of the graphics area, in dots
  int piydots = 0;  // highest y of the graphics area
  int top = 0;      // screen y of the graphics area's top edge
  int columns = 0;  // text columns and rows of the whole screen
  int rows = 0;
};
Layout LayoutFor(const Mode& mode, uint16_t pconfig);

// ---- Colours (palette.cpp) ----

// What a colour number does to a dot: set it to a palette index, or invert
// it (XOR with kInvertMask, so that the same drawing twice restores it).
struct Ink {
  uint8_t index = 0;
  bool invert = false;
};
constexpr uint8_t kInvertMask = 0xFF;

// The interface colours are mapped onto entries of the colour index rather
// than given entries of their own, so all 255 drawing colours stay exact.
constexpr uint8_t kMenuBackground = 9;      // -12: light grey bar
constexpr uint8_t kMenuText = 0;            // -13: black
constexpr uint8_t kDialogBackground = 254;  // -15: lighter grey
constexpr uint8_t kDialogText = 0;          // -16: black
constexpr uint8_t kFrame = 5;               // -18: blue frames and highlights
constexpr uint8_t kUnknownColour = 7;       // anything else: white

// The colours outside the index.
inline Ink InterfaceInk(int16_t colour) {
  switch (colour) {
    case -1:
      return Ink{0, true};
    case -12:
      return Ink{kMenuBackground, false};
    case -13:
      return Ink{kMenuText, false};
    case -15:
      return Ink{kDialogBackground, false};
    case -16:
      return Ink{kDialogText, false};
    case -18:
      return Ink{kFrame, false};
    default:
      return Ink{kUnknownColour, false};
  }
}
inline Ink InkFor(int16_t colour) {
  if (colour >= 0 && colour <= 255) return Ink{uint8_t(colour), false};
  return InterfaceInk(colour);
}
// 0x00RRGGBB for palette indices 0 to 255.
std::array<uint32_t, 256> MakePalette();

// ---- Framebuffer (screen.cpp) ----

// A rectangle of dots, corners included; empty when x2 < x1 or y2 < y1.
struct Rect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1 || y2 < y1; }
  int Width() const { return Empty() ? 0 : x2 - x1 + 1; }
  int Height() const { return Empty() ? 0 : y2 - y1 + 1; }
  size_t Area() const { return size_t(Width()) * size_t(Height()); }
};
inline Rect Normalised(int x1, int y1, int x2, int y2) {
  return Rect{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
}
Rect Intersect(const Rect& a, const Rect& b);

// The 8-bit framebuffer, rows from the top.
class Screen {
 public:
  void Reset(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* pixels() const { return pixels_.get(); }
  Rect Bounds() const { return Rect{0, 0, width_ - 1, height_ - 1}; }
  uint8_t At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  void Plot(int x, int y, Ink ink) {
    if (SetDot(x, y, ink)) Touch(Rect{x, y, x, y});
  }
  // Bresenham, ends included, clipped to the screen.
  void Line(int x1, int y1, int x2, int y2, Ink ink) {
    // A drawing seen whole is mostly vectors of a single dot or of two dots
    // side by side: such a line is its two ends, the same dot twice for a
    // single one (which only an inverting ink would notice). Compared
    // unsigned, an end left of or above the screen is as far off as one
    // beyond its right or bottom edge, and the ends are more than a dot
    // apart as readily one way as the other.
    if (!ink.invert && std::max(unsigned(x2 - x1 + 1), unsigned(y2 - y1 + 1)) <= 2u &&
        std::max(unsigned(x1), unsigned(x2)) < unsigned(width_) &&
        std::max(unsigned(y1), unsigned(y2)) < unsigned(height_)) {
      lines_ = true;
      uint8_t* const dots = pixels_.get();
      const size_t width = size_t(width_);
      dots[size_t(y1) * width + size_t(x1)] = ink.index;
      dots[size_t(y2) * width + size_t(x2)] = ink.index;
      return;
    }
    LineOfDots(x1, y1, x2, y2, ink);
  }
  void Fill(const Rect& r, Ink ink);
  // One character cell with its top-left corner at (x, y).
  void Character(int x, int y, uint8_t code, int cell_width, int cell_height, Ink fg, Ink bg);
  // `r` must lie within the screen; `area` holds r.Area() dots row by row.
  void CopyOut(const Rect& r, uint8_t* area) const;
  void CopyIn(const Rect& r, const uint8_t* area);
  // Moves the whole screen up by `dots` rows, filling the rows freed below.
  void ScrollUp(int dots, Ink fill);

 private:
  // One dot, unless it lies off the screen; whether it was on it.
  bool SetDot(int x, int y, Ink ink) {
    // Compared unsigned, a coordinate left of or above the screen is as far
    // off as one beyond its right or bottom edge.
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_)) return false;
    uint8_t& dot = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    dot = ink.invert ? uint8_t(dot ^ kInvertMask) : ink.index;
    return true;
  }
  // `r`, within the screen, may now hold dots other than 0.
  void Touch(const Rect& r) {
    drawn_ = drawn_.Empty() ? r
                            : Rect{std::min(drawn_.x1, r.x1), std::min(drawn_.y1, r.y1),
                                   std::max(drawn_.x2, r.x2), std::max(drawn_.y2, r.y2)};
  }
  void LineOfDots(int x1, int y1, int x2, int y2, Ink ink);
  // A line with an end off the screen, cut to it. Out of the way of the
  // lines within the screen, which are mostly a dot or two.
  [[gnu::noinline]] void LineOntoScreen(int x1, int y1, int x2, int y2, Ink ink);
  // A line whose ends are both on the screen; put(dot) writes one dot.
  template <typename Put>
  void DrawLine(int x1, int y1, int x2, int y2, Put put);

  int width_ = 0;
  int height_ = 0;
  // Where dots other than 0 may be (the screen starts with none): anywhere
  // once a line has been drawn, and otherwise only within the box around
  // every box, character and area put on the screen. A clear in black
  // writes only there, so that the pages of the framebuffer are touched
  // only where something was drawn. Lines, which come by the million, only
  // set the flag; a clear of the whole screen in black forgets both.
  bool lines_ = false;
  Rect drawn_;
  // Zeroed by the host as it is first touched: a run that never shows
  // graphics never pays for the framebuffer. Mapped from the host (see
  // Reset), and given back whole.
  struct Unmap {
    size_t length;
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], Unmap> pixels_;
};

// ---- The driver's own pointer (pointer.cpp) ----

constexpr size_t kPointerShapeBytes = 68;
constexpr int kPointerSize = 16;

// The shape block: hot spot x and y, sixteen words of the AND mask, then
// sixteen words of the XOR image, rows from the top, leftmost dot in bit 15.
struct PointerShape {
  int hot_x = 0;
  int hot_y = 0;
  std::array<uint16_t, kPointerSize> and_mask{};
  std::array<uint16_t, kPointerSize> xor_image{};
  bool operator==(const PointerShape&) const = default;
};
PointerShape ReadPointerShape(const uint8_t* block);

// The pointer lives in the framebuffer while shown, so that screenshots and
// the window show it; the dots under it are kept to put back.
class Pointer {
 public:
  bool shown() const { return shown_; }
  bool ShownAs(int x, int y, const PointerShape& shape) const;
  void Show(Screen& screen, int x, int y, const PointerShape& shape);
  void Hide(Screen& screen);
  // The dots it covers on the screen while shown.
  Rect Area() const { return shown_ ? area_ : Rect{}; }
  // Takes it off the screen for a moment, and puts it back.
  void Lift(Screen& screen);
  void Put(Screen& screen);

 private:
  bool shown_ = false;
  bool on_screen_ = false;
  int x_ = 0;
  int y_ = 0;
  PointerShape shape_;
  Rect area_;
  std::array<uint8_t, kPointerSize * kPointerSize> under_{};
};

// Keeps the pointer off the dots an operation reads or writes, so that the
// picture never holds pointer dots and the pointer is drawn again on top.
class PointerAside {
 public:
  PointerAside(Pointer& pointer, Screen& screen, const Rect& touched)
      : pointer_(pointer), screen_(screen) {
    if (pointer.shown()) LiftIfUnder(touched);
  }
  ~PointerAside() {
    if (lifted_) pointer_.Put(screen_);
  }
  PointerAside(const PointerAside&) = delete;
  PointerAside& operator=(const PointerAside&) = delete;

 private:
  void LiftIfUnder(const Rect& touched);

  Pointer& pointer_;
  Screen& screen_;
  bool lifted_ = false;
};

// ---- Text in character cells (text_cells.cpp) ----

// Which character stands in which cell of the framebuffer, so that a front
// end can show the menus, dialogs and messages as text. A cell gets its
// character when text is written there and loses it when a box, a clear or
// a restored area covers the cell's middle; a restored area brings back the
// text it held when it was saved. Vectors leave it: they are the drawing.
class TextCells {
 public:
  void Reset(int columns, int rows, int cell_width, int cell_height);
  void Put(int column, int row, uint8_t code, Ink foreground, Ink background);
  void Cover(const Rect& dots);
  void ScrollUp();
  // What the cells under an area hold, to be put back with it.
  void Save(const Rect& dots);
  void Restore(const Rect& dots);
  const GraphicsTextCell* cells() const { return cells_.data(); }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  // The cells whose middle lies in `dots`, as a range of columns and rows.
  bool CellsUnder(const Rect& dots, int* c1, int* r1, int* c2, int* r2) const;

  int columns_ = 0, rows_ = 0, cell_width_ = 8, cell_height_ = 16;
  std::vector<GraphicsTextCell> cells_;
  struct Saved {
    Rect dots;
    std::vector<GraphicsTextCell> cells;
  };
  std::vector<Saved> saved_;  // the areas saved last, newest at the back
};

// ---- The program's pointer as it is drawn (sighting.cpp) ----

// The programs draw their cursors with inverted lines: a crosshair is a long
// horizontal line and then a long vertical one across it; a software arrow
// is three lines from its tip. Where one is seen is told to the pointer
// (ProgramPointerSeen), so that the host pointer can be followed.
class PointerSighting {
 public:
  // Every inverted line, in screen dots.
  void InvertedLine(int x1, int y1, int x2, int y2);

 private:
  bool have_horizontal_ = false;
  int h_x1_ = 0, h_x2_ = 0, h_y_ = 0;
  int from_x_ = 0, from_y_ = 0;  // the first end of the last line
  int lines_from_ = 0;           // lines in a row from that end
};

// ---- The driver (driver.cpp, packets.cpp) ----

// Test switches that make the driver answer like older drivers.
struct Answers {
  bool ax1 = false;        // AX = 1: the 56-byte record without ybias
  bool fail = false;       // AX = 0: initialisation fails
  bool nopacket = false;   // BX = 1: no packet interface
  bool noaui = false;      // no user-interface functions (pefmodes 0x10)
  bool nosave = false;     // no save buffers of the program's (0x20)
  bool nopointer = false;  // no pointer of its own (0x80)
};

// Capability bits of pefmodes.
constexpr int32_t kUserInterface = 0x10;
constexpr int32_t kSaveBuffers = 0x20;
constexpr int32_t kOwnPointer = 0x80;

// Appends every packet to the file named by the machine's adi_log setting.
class PacketLog {
 public:
  ~PacketLog();
  // Whether a log was named: with none named before or now, a packet costs
  // the log nothing.
  bool Named() const { return !path_.empty(); }
  void Write(const std::string& path, const uint8_t* bytes, size_t count, uint16_t length);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// An area saved by the driver itself when the program gave no buffer.
struct SavedArea {
  bool held = false;
  Rect rect;
  std::vector<uint8_t> dots;
};

struct Driver {
  Machine* machine = nullptr;  // the machine it is resident in
  uint8_t vector = 0;
  FarPtr handler = 0;    // the packet handler
  FarPtr interrupt = 0;  // the initialisation interrupt's routine
  Answers answers;
  Mode mode;
  Layout layout;
  Screen screen;
  std::array<uint32_t, 256> palette{};
  Pointer pointer;
  PointerSighting sighting;
  TextCells text;
  SavedArea saved;
  PacketLog log;
  // The cursor of DOS and BIOS text in graphics mode, in character cells.
  int text_column = 0;
  int text_row = 0;
};

// The one driver of the machine; null when the machine has none.
Driver* TheDriver();

// The packet handler's entry, with its driver as the context: stack words
// {packet offset, packet segment, length}.
void PacketHandler(void* driver, Regs& regs, std::span<const uint16_t> stack);

// One character of DOS or BIOS text output while the framebuffer is shown
// (teletype.cpp).
void Teletype(Driver& driver, char c);

}  // namespace pc::adi
