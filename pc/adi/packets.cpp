// The packet handler of the display driver: one operation per packet, with
// the layouts the programs send.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/adi/adi.h"
#include "pc/core/machine.h"
#include "pc/core/pointer.h"

namespace pc::adi {
namespace {

// The initialisation record is the longest packet; nothing beyond it is
// read, whatever length a caller gives.
constexpr size_t kLongestPacket = 58;
constexpr uint16_t kShortKinit = 56;

// Areas of this size or more are kept by the driver: programs allocate save
// buffers with a 16-bit size.
constexpr size_t kLargestProgramBuffer = 0xFFFF;

// Byte offsets of the kinit fields the driver fills in.
enum KinitField : size_t {
  kPconfig = 4,
  kPixdots = 8,
  kPiydots = 10,
  kPixwid = 24,
  kPixhgt = 26,
  kPefmodes = 30,
  kPnuxchars = 40,
  kPnuychars = 42,
  kPnuxbpc = 44,
  kPnuybpc = 46,
  kYbias = 56,
};

// Byte offsets of the save area packet.
enum SaveField : size_t { kSaveBuffer = 10, kSaveBytes = 14, kSaveFlag = 18 };

// A packet in the program's memory, read and answered where it lies. Only
// fields within the packet's layout are read or answered, and the packet's
// length was checked against the layout before.
struct Packet {
  uint8_t* bytes = nullptr;
  uint16_t length = 0;

  int16_t Word(size_t at) const { return int16_t(bytes[at] | bytes[at + 1] << 8); }
  int32_t Long(size_t at) const {
    return int32_t(uint32_t(uint16_t(Word(at))) | uint32_t(uint16_t(Word(at + 2))) << 16);
  }
  FarPtr Far(size_t at) const { return MakeFar(uint16_t(Word(at + 2)), uint16_t(Word(at))); }
  void PutWord(size_t at, int16_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(uint16_t(value) >> 8);
  }
  void PutLong(size_t at, int32_t value) {
    PutWord(at, int16_t(uint32_t(value)));
    PutWord(at + 2, int16_t(uint32_t(value) >> 16));
  }
  Rect Box(size_t at) const {
    return Normalised(Word(at), Word(at + 2), Word(at + 4), Word(at + 6));
  }
};

void Changed(Driver& d) {
  d.machine->ScreenChanged();
}

void SetGraphicsMode(Driver& d, bool on) {
  Machine& m = *d.machine;
  if (m.graphics_mode == on) return;
  m.graphics_mode = on;
  m.ScreenChanged();
  ProgramPointerLost();
}

int32_t Capabilities(const Answers& a) {
  int32_t bits = 0;
  if (!a.noaui) bits |= kUserInterface;
  if (!a.nosave) bits |= kSaveBuffers;
  if (!a.nopointer) bits |= kOwnPointer;
  return bits;
}

void Initialise(Driver& d, Packet& p) {
  bool long_form = p.length >= kLongestPacket && !d.answers.ax1;
  d.layout = LayoutFor(d.mode, uint16_t(p.Word(kPconfig)));
  const Layout& l = d.layout;
  p.PutWord(kPixdots, int16_t(l.pixdots));
  p.PutWord(kPiydots, int16_t(l.piydots));
  p.PutWord(kPixwid, int16_t(d.mode.pixel_width));
  p.PutWord(kPixhgt, int16_t(d.mode.pixel_height));
  p.PutLong(kPefmodes, Capabilities(d.answers));
  p.PutWord(kPnuxchars, int16_t(l.columns));
  p.PutWord(kPnuychars, int16_t(l.rows));
  p.PutWord(kPnuxbpc, int16_t(d.mode.cell_width));
  p.PutWord(kPnuybpc, int16_t(d.mode.cell_height));
  // One dot beyond the bottom of the graphics area, in screen dots: where a
  // clear of the graphics area alone ends.
  if (long_form) p.PutWord(kYbias, int16_t(l.top + l.piydots + 1));
  d.pointer.Hide(d.screen);
  d.saved = SavedArea{};
  d.screen.Fill(d.screen.Bounds(), Ink{});
  d.text.Cover(d.screen.Bounds());
  // Setting the graphics mode puts the BIOS cursor home.
  d.text_column = 0;
  d.text_row = 0;
  Changed(d);
  SetGraphicsMode(d, true);
}

void Terminate(Driver& d, Packet&) {
  d.pointer.Hide(d.screen);
  d.saved = SavedArea{};
  Changed(d);
  SetGraphicsMode(d, false);
}

// A line in a colour of the interface or inverting, or one with the pointer
// shown, which the line must not draw over.
[[gnu::noinline]] void OtherLine(Driver& d, int x1, int y1, int x2, int y2, int16_t colour) {
  if (colour == -1) d.sighting.InvertedLine(x1, y1, x2, y2);
  PointerAside aside(d.pointer, d.screen, Normalised(x1, y1, x2, y2));
  d.screen.Line(x1, y1, x2, y2, InkFor(colour));
}

[[gnu::always_inline]] inline void DrawLine(Driver& d, int x1, int y1, int x2, int y2,
                                            int16_t colour) {
  Changed(d);
  // Vectors come by the million, in the drawing's colours with the pointer
  // hidden: nothing else is asked of those.
  if (uint16_t(colour) <= 255 && !d.pointer.shown()) {
    d.screen.Line(x1, y1, x2, y2, Ink{uint8_t(colour), false});
  } else {
    OtherLine(d, x1, y1, x2, y2, colour);
  }
}

// The dots of a vector, in a function of their own: a line of a dot or two
// is drawn in the registers that the call hands over, with none to save, as
// it is not beside the packet's decoding.
[[gnu::noinline]] void VectorDots(Screen& screen, int x1, int y1, int x2, int y2, Ink ink) {
  screen.Line(x1, y1, x2, y2, ink);
}

// Device dots: y upward from the bottom edge of the graphics area.
[[gnu::always_inline]] inline void Vector(Driver& d, Packet& p) {
  const int16_t colour = p.Word(10);
  const int bottom = d.layout.top + d.layout.piydots;
  if (uint16_t(colour) > 255 || d.pointer.shown()) [[unlikely]] {
    Changed(d);
    OtherLine(d, p.Word(2), bottom - p.Word(4), p.Word(6), bottom - p.Word(8), colour);
    return;
  }
  Changed(d);
  VectorDots(d.screen, p.Word(2), bottom - p.Word(4), p.Word(6), bottom - p.Word(8),
             Ink{uint8_t(colour), false});
}

void FillBox(Driver& d, Packet& p) {
  Rect box = p.Box(2);
  PointerAside aside(d.pointer, d.screen, box);
  d.screen.Fill(box, InkFor(p.Word(10)));
  d.text.Cover(box);
  Changed(d);
}

size_t SaveSize(const Driver& d, const Rect& area) {
  size_t size = area.Area();
  return d.answers.nosave || size > kLargestProgramBuffer ? 0 : size;
}

// The program's save buffer, when it gave one that holds the area.
uint8_t* ProgramBuffer(const Driver& d, const Packet& p, const Rect& area) {
  if (d.answers.nosave || p.Far(kSaveBuffer) == 0) return nullptr;
  int32_t size = p.Long(kSaveBytes);
  if (size <= 0 || size_t(size) < area.Area()) return nullptr;
  return static_cast<uint8_t*>(HostAddress(p.Far(kSaveBuffer)));
}

void SaveArea(Driver& d, Packet& p) {
  Rect area = Intersect(p.Box(2), d.screen.Bounds());
  d.saved = SavedArea{};
  int16_t holding = 0;
  if (!area.Empty()) {
    d.text.Save(area);
    PointerAside aside(d.pointer, d.screen, area);
    if (uint8_t* buffer = ProgramBuffer(d, p, area)) {
      d.screen.CopyOut(area, buffer);
    } else {
      d.saved.held = true;
      d.saved.rect = area;
      d.saved.dots.resize(area.Area());
      d.screen.CopyOut(area, d.saved.dots.data());
      holding = 1;
    }
  }
  p.PutWord(kSaveFlag, holding);
}

void RestoreArea(Driver& d, Packet& p) {
  if (d.saved.held && (p.Word(kSaveFlag) != 0 || p.Far(kSaveBuffer) == 0)) {
    PointerAside aside(d.pointer, d.screen, d.saved.rect);
    d.screen.CopyIn(d.saved.rect, d.saved.dots.data());
    d.text.Restore(d.saved.rect);
    d.saved = SavedArea{};
    Changed(d);
  } else if (p.Word(kSaveFlag) == 0) {
    Rect area = Intersect(p.Box(2), d.screen.Bounds());
    uint8_t* buffer = area.Empty() ? nullptr : ProgramBuffer(d, p, area);
    if (buffer != nullptr) {
      PointerAside aside(d.pointer, d.screen, area);
      d.screen.CopyIn(area, buffer);
      d.text.Restore(area);
      Changed(d);
    }
  }
  p.PutWord(kSaveFlag, 0);
}

// Character cells counted from the top-left corner of the screen.
void Text(Driver& d, Packet& p) {
  const auto* text = static_cast<const uint8_t*>(HostAddress(p.Far(10)));
  if (text == nullptr) return;
  int column = p.Word(2), row = p.Word(4);
  Ink bg = InkFor(p.Word(14)), fg = InkFor(p.Word(16));
  if (p.Word(6) != 0) std::swap(bg, fg);
  // Nothing is read past the right edge of the screen.
  size_t count = 0;
  size_t room = column < d.layout.columns ? size_t(d.layout.columns - column) : 0;
  while (count < room && text[count] != 0) ++count;
  if (count == 0) return;
  const int cw = d.mode.cell_width, ch = d.mode.cell_height;
  Rect cells{column * cw, row * ch, (column + int(count)) * cw - 1, (row + 1) * ch - 1};
  PointerAside aside(d.pointer, d.screen, cells);
  for (size_t i = 0; i < count; ++i) {
    d.screen.Character((column + int(i)) * cw, row * ch, text[i], cw, ch, fg, bg);
    d.text.Put(column + int(i), row, text[i], fg, bg);
  }
  Changed(d);
}

void ShowPointer(Driver& d, Packet& p) {
  const auto* block = static_cast<const uint8_t*>(HostAddress(p.Far(6)));
  if (block == nullptr) return;
  PointerShape shape = ReadPointerShape(block);
  ProgramPointerSeen(p.Word(2), p.Word(4));
  if (d.pointer.ShownAs(p.Word(2), p.Word(4), shape)) return;
  d.pointer.Show(d.screen, p.Word(2), p.Word(4), shape);
  Changed(d);
}

// The graphics area only: the status row above it (the viewer's menu bar)
// and the areas cut off for a prompt and a screen menu stay.
void Clear(Driver& d, Packet&) {
  const Rect area = Intersect(
      Rect{0, d.layout.top, d.layout.pixdots, d.layout.top + d.layout.piydots}, d.screen.Bounds());
  PointerAside aside(d.pointer, d.screen, area);
  d.screen.Fill(area, Ink{});
  d.text.Cover(area);
  Changed(d);
}

void TextMode(Driver& d, Packet&) {
  SetGraphicsMode(d, false);
}

void GraphicsMode(Driver& d, Packet&) {
  SetGraphicsMode(d, true);
}

void SaveSizeOf(Driver& d, Packet& p) {
  p.PutLong(10, int32_t(SaveSize(d, Intersect(p.Box(2), d.screen.Bounds()))));
}

// Screen dots from the top-left corner.
void InterfaceLine(Driver& d, Packet& p) {
  DrawLine(d, p.Word(2), p.Word(4), p.Word(6), p.Word(8), p.Word(10));
}

void HidePointer(Driver& d, Packet&) {
  if (!d.pointer.shown()) return;
  d.pointer.Hide(d.screen);
  Changed(d);
}

// What the driver does with each opcode, and the bytes its layout needs.
struct PacketKind {
  uint16_t length = 0;
  void (*handle)(Driver& d, Packet& p) = nullptr;
};

constexpr int kOpcodes = kHidePointer + 1;

constexpr std::array<PacketKind, kOpcodes> kPackets = [] {
  std::array<PacketKind, kOpcodes> k{};
  k[kInitialise] = {kShortKinit, Initialise};
  k[kTerminate] = {2, Terminate};
  k[kClear] = {6, Clear};
  k[kVector] = {16, Vector};
  k[kTextMode] = {2, TextMode};
  k[kGraphicsMode] = {4, GraphicsMode};
  k[kFillBox] = {12, FillBox};
  k[kSaveSize] = {14, SaveSizeOf};
  k[kSaveArea] = {24, SaveArea};
  k[kRestoreArea] = {24, RestoreArea};
  k[kText] = {18, Text};
  k[kInterfaceLine] = {16, InterfaceLine};
  k[kShowPointer] = {10, ShowPointer};
  k[kHidePointer] = {2, HidePointer};
  return k;
}();

void Dispatch(Driver& d, Packet& p) {
  // Every layout begins with its opcode word.
  if (p.length < 2) return;
  const int16_t opcode = p.Word(0);
  if (opcode <= 0 || opcode >= kOpcodes) return;
  const PacketKind& kind = kPackets[size_t(opcode)];
  if (kind.handle == nullptr || p.length < kind.length) return;
  // An older driver has no user-interface functions, or no pointer.
  if (opcode >= kFillBox && d.answers.noaui) return;
  if ((opcode == kShowPointer || opcode == kHidePointer) && d.answers.nopointer) return;
  kind.handle(d, p);
}

bool Logging(const Driver& d) {
  return !d.machine->settings.adi_log.empty() || d.log.Named();
}

[[gnu::noinline]] void LogAndDispatch(Driver& d, Packet p) {
  // The log shows the bytes as received, up to the longest packet.
  if (Logging(d)) {
    d.log.Write(d.machine->settings.adi_log, p.bytes, std::min<size_t>(p.length, kLongestPacket),
                p.length);
  }
  Dispatch(d, p);
}

void HandlePacket(Driver& d, std::span<const uint16_t> stack) {
  if (stack.size() < 3) return;
  Packet p;
  p.bytes = static_cast<uint8_t*>(HostAddress(MakeFar(stack[1], stack[0])));
  if (p.bytes == nullptr) return;
  p.length = stack[2];
  // A drawing sends little else than vectors: with no log to write they go
  // straight to the framebuffer, every call on the way the last thing done.
  if (p.length >= kPackets[kVector].length && p.Word(0) == kVector && !Logging(d)) {
    Vector(d, p);
    return;
  }
  LogAndDispatch(d, p);
}

}  // namespace

void PacketHandler(void* driver, Regs&, std::span<const uint16_t> stack) {
  HandlePacket(*static_cast<Driver*>(driver), stack);
}

}  // namespace pc::adi
