#include "vexloadi/devices/display.h"

#include "common/clip.h"
#include "common/program_file.h"
#include "pc/pc.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

DisplayDriver Display;

namespace {

#pragma pack(push, 1)
struct ClearPacket {
  int16_t pfunc = kAdiClear;
  int16_t zero[2] = {0, 0};
};

struct ModePacket {
  int16_t pfunc = kAdiGraphicsMode;
  int16_t mode = 0;  // the driver takes any value here
};

// Vectors (5) and interface lines (32) share one layout.
struct LinePacket {
  int16_t pfunc = 0;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  int16_t colour = 0;
  int16_t two = 2;  // fixed words of the interface
  int16_t zero = 0;
};

struct BoxPacket {
  int16_t pfunc = kAdiFillBox;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  int16_t colour = 0;
};

struct SizePacket {
  int16_t pfunc = kAdiSaveSize;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  int32_t size = 0;  // filled in by the driver
};

struct TextPacket {
  int16_t pfunc = kAdiText;
  int16_t column = 0;
  int16_t row = 0;
  int16_t highlight = 0;
  int16_t zero = 0;
  pc::FarPtr string = 0;
  int16_t background = 0;
  int16_t foreground = 0;
};

struct PointerPacket {
  int16_t pfunc = kAdiShowPointer;
  int16_t x = 0;
  int16_t y = 0;
  pc::FarPtr shape = 0;
};
#pragma pack(pop)

static_assert(sizeof(ClearPacket) == 6);
static_assert(sizeof(ModePacket) == 4);
static_assert(sizeof(LinePacket) == 16);
static_assert(sizeof(BoxPacket) == 12);
static_assert(sizeof(SizePacket) == 14);
static_assert(sizeof(TextPacket) == 18);
static_assert(sizeof(PointerPacket) == 10);

// The arrow for drivers that draw the pointer themselves: two zero words, the
// screen mask, then the image rows from the top, leftmost dot in the top bit.
const uint16_t kPointerShape[34] = {
    0x0000, 0x0000,                                                  //
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  //
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  //
    0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00,  //
    0xF800, 0xD800, 0x8C00, 0x0C00, 0x0600, 0x0600, 0x0000, 0x0000,  //
};
static_assert(sizeof(kPointerShape) == 68);

// Before the driver is started, and after it is terminated, there is nobody
// to talk to; the fatal stops switch to text mode whether or not a file was
// ever viewed.
inline void Send(void* packet, uint16_t length) {
  if (Display.handler == 0) return;
  SendAdiPacket(Display.handler, packet, length);
}

template <typename Packet>
void Send(Packet& packet) {
  Send(&packet, uint16_t(sizeof packet));
}

}  // namespace

void InitDisplay(uint16_t vector, uint16_t config) {
  Display.vector = vector;
  Display.save_buffer = nullptr;
  Display.save_size = 0;
  Display.SaveAreaPacket.buffer = 0;
  // Interrupt numbers end at 0xFF; a larger one names no driver.
  if (vector > 0xFF || pc::GetVector(uint8_t(vector)) == 0) {
    RestoreTextScreen();
    pc::dos::Printf("\nADI display driver not found at interrupt 0x%X", unsigned(vector));
    pc::dos::Exit(1);
  }
  Kinit& kinit = Display.kinit;
  kinit.pfunc = kAdiInitialise;
  kinit.pconfig = int16_t(config);
  kinit.pintlev = 6;
  const pc::Regs answer = CallAdiInitialise(uint8_t(vector), config);
  if (answer.ax == 0) {
    pc::dos::Puts("\nUnsuccessful ADI initialization");
    pc::dos::Exit(1);
  }
  if (answer.bx != 0) {
    RestoreTextScreen();
    pc::dos::Puts("\nYour ADI driver does not support the packet interface.");
    pc::dos::Puts("\nContact the graphics card manufacturer and request for a newer driver.");
    pc::dos::Exit(1);
  }
  Display.handler = pc::MakeFar(answer.dx, answer.cx);
  Display.LineOutput = &DrawLine;
  if (Startup.AcadMode == 0) {
    // Drivers answering AX = 1 know the record without ybias.
    Send(&kinit, answer.ax >= 2 ? kKinitLength : kKinitShortLength);
  } else {
    // AutoCAD has the driver initialised already: a second initialisation
    // would take the screen from it, so the parameters PRMSET saved stand in.
    ReadKinit();
    GoGraphics();
    // AutoCAD keeps its status row at the top.
    Display.AcadTopRows = 1;
    kinit.piydots = int16_t(kinit.piydots - kinit.pnuybpc);
  }
  if ((kinit.pefmodes & kAdiUserInterface) == 0) {
    GoText();
    RestoreTextScreen();
    pc::dos::Puts("\nADI driver doesn't support AUI");
    pc::dos::Exit(1);
  }
  Display.GraphicsActive = true;
}

void TermDisplay() {
  if (Display.handler == 0) return;
  GoText();
  // Inside AutoCAD the driver stays AutoCAD's.
  if (Startup.AcadMode != 0) return;
  Pkfonly packet{kAdiTerminate};
  Send(packet);
}

bool DisplayStarted() {
  return Display.handler != 0;
}

void GoText() {
  Pkfonly packet{kAdiTextMode};
  Send(packet);
  Display.GraphicsActive = false;
}

void GoGraphics() {
  if (Display.GraphicsActive == 0) {
    ModePacket packet;
    Send(packet);
  }
  Display.GraphicsActive = true;
  ClearGraphics();
}

void ClearGraphics() {
  if (Display.AcadTopRows == 0) {
    ClearPacket packet;
    Send(packet);
    return;
  }
  // Inside AutoCAD its top row and our menu bar below it stay; the clear
  // reaches one dot beyond the bottom of the graphics area.
  const Kinit& kinit = Display.kinit;
  const int bottom = kinit.ybias != 0 ? kinit.ybias : 2 * kinit.pnuybpc + kinit.piydots + 1;
  FillBox(0, 2 * kinit.pnuybpc, kinit.pixdots, bottom, 0);
}

namespace {

// Apart from the viewport's test before it, which then keeps nothing over
// a call: the packet is built and sent with the registers a call hands over.
[[gnu::noinline]] void SendVector(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  LinePacket packet;
  packet.pfunc = kAdiVector;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  packet.colour = colour;
  Send(packet);
}

// A line with an end outside the viewport (or any line of a viewport with
// no inside): dropped when wholly beyond an edge, cut to it otherwise. Kept
// apart from the lines wholly inside, which are the most, so that theirs is
// a short path with nothing to save.
[[gnu::noipa]] void DrawLineOutside(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    int16_t colour) {
  const Viewport& viewport = CurrentViewport();
  const ClipRectangle clip{viewport.x0, viewport.y0, viewport.x1, viewport.y1};
  const uint16_t code1 = RegionCode(clip, x1, y1), code2 = RegionCode(clip, x2, y2);
  if ((code1 & code2) != 0) return;
  if ((code1 | code2) != 0) {
    if (ClipLine(clip, x1, y1, x2, y2) == 0) return;
  } else if (x1 > x2) {
    // Inside after all (a viewport of no width or height): only the ends
    // ordered, as the clipper leaves them.
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  SendVector(x1, y1, x2, y2, colour);
}

}  // namespace

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  // The viewer may have made another viewport current since the last line.
  const Viewport& viewport = CurrentViewport();
  // Most lines lie wholly inside: each end tested with one comparison an
  // axis. In a viewport with no inside (its far edge before its near one)
  // every line takes the long way.
  const int32_t left = viewport.x0, bottom = viewport.y0;
  const int32_t width = int32_t(viewport.x1) - left, height = int32_t(viewport.y1) - bottom;
  const auto inside = [&](int32_t x, int32_t y) {
    return uint32_t(x) - uint32_t(left) <= uint32_t(width) &&
           uint32_t(y) - uint32_t(bottom) <= uint32_t(height);
  };
  if ((width | height) < 0 || !inside(x1, y1) || !inside(x2, y2)) [[unlikely]] {
    DrawLineOutside(x1, y1, x2, y2, colour);
    return;
  }
  // Wholly inside: nothing to cut, only the ends ordered as the clipper
  // leaves them.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  SendVector(x1, y1, x2, y2, colour);
}

void DrawLineInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  SendVector(x1, y1, x2, y2, colour);
}

void FillBox(int x1, int y1, int x2, int y2, int16_t colour) {
  BoxPacket packet;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  packet.colour = colour;
  Send(packet);
}

void DrawText(const char* string, int column, int row, int16_t foreground, int16_t background,
              int16_t highlight) {
  TextPacket packet;
  packet.column = int16_t(column);
  packet.row = int16_t(row);
  packet.highlight = highlight;
  packet.string = pc::FarAddress(string);
  packet.background = background;
  packet.foreground = foreground;
  Send(packet);
}

void DrawFrameLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  LinePacket packet;
  packet.pfunc = kAdiInterfaceLine;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  packet.colour = colour;
  Send(packet);
}

int32_t QuerySaveSize(int x1, int y1, int x2, int y2) {
  SizePacket packet;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  Send(packet);
  return packet.size;
}

void SaveArea(int x1, int y1, int x2, int y2) {
  const int32_t size =
      (Display.kinit.pefmodes & kAdiSaveBuffer) != 0 ? QuerySaveSize(x1, y1, x2, y2) : 0;
  AreaPacket& packet = Display.SaveAreaPacket;
  if (Display.save_buffer != nullptr || packet.flag != 0) RestoreArea();
  packet.pfunc = kAdiSaveArea;
  packet.x1 = int16_t(x1);
  packet.y1 = int16_t(y1);
  packet.x2 = int16_t(x2);
  packet.y2 = int16_t(y2);
  packet.buffer = 0;
  if (size != 0) {
    // The whole size, even beyond 64 KB: a dialog box on a large screen
    // needs that much, and a shorter buffer would be written past its end.
    void* buffer = pc::dos::Alloc(uint32_t(size));
    if (buffer == nullptr) FatalOutOfMemory();
    Display.save_buffer = buffer;
    Display.save_size = uint32_t(size);
    packet.buffer = pc::FarAddress(buffer);
  }
  packet.size = size;
  Send(packet);
}

void RestoreArea() {
  AreaPacket& packet = Display.SaveAreaPacket;
  packet.pfunc = kAdiRestoreArea;
  Send(packet);
  if (Display.save_buffer != nullptr) {
    pc::dos::Free(Display.save_buffer);
    Display.save_buffer = nullptr;
    Display.save_size = 0;
  }
  // The packet must not point at the freed buffer should it be sent again.
  packet.buffer = 0;
  packet.size = 0;
  packet.flag = 0;
}

void ShowPointer(int x, int y) {
  PointerPacket packet;
  packet.x = int16_t(x);
  packet.y = int16_t(y);
  packet.shape = pc::FarAddress(kPointerShape);
  Send(packet);
}

void HidePointer() {
  Pkfonly packet{kAdiHidePointer};
  Send(packet);
}

namespace {

// The limits the display modes keep to: character cells of 4 to 64 dots, a
// graphics area of at most 4096 dots each way, a dot shape from 1 to 1000.
bool ScreenUsable(const Kinit& k) {
  auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  return within(k.pnuxbpc, 4, 64) && within(k.pnuybpc, 4, 64) && within(k.pixdots, 1, 4095) &&
         within(k.piydots, 1, 4095) && within(k.pixwid, 1, 1000) && within(k.pixhgt, 1, 1000);
}

}  // namespace

void ReadKinit() {
  // VEXLOADI.PRM lies beside the program, where PRMSET wrote it.
  char file_name[kBesideProgramBytes];
  uint16_t handle = 0;
  if (!FileBesideProgram(pc::dos::ProgramPath(), "VEXLOADI.PRM", file_name, sizeof file_name) ||
      pc::dos::Open(file_name, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    RestoreTextScreen();
    pc::dos::Puts("\nYou must run PRMSET.EXE once before using Vexlo! inside AutoCAD.");
    pc::dos::Puts("\npress a key.");
    pc::bios::ReadKey();
    pc::dos::Exit(1);
  }
  // A shorter file leaves the rest of the record as it was.
  uint16_t done = 0;
  pc::dos::Read(handle, &Display.kinit, uint16_t(sizeof Display.kinit), &done);
  pc::dos::Close(handle);
  // Everything on the screen is laid out in character cells and dots: a
  // record of no such screen (a broken or foreign file) cannot be used, as a
  // driver that cannot be started.
  if (!ScreenUsable(Display.kinit)) {
    RestoreTextScreen();
    pc::dos::Puts("\nVEXLOADI.PRM holds no screen that Vexlo! can use: run PRMSET.EXE again.");
    pc::dos::Exit(1);
  }
}

}  // namespace vexloadi
