/*
 * Decides which graphics adaptor and pointing device the program uses. ReadDeviceSwitches looks up
 * switches from the command line, or from the METAPARM environment variable, in two tables and
 * stores their codes in Startup. ChooseDevices must run after it: it asks the hardware just for
 * what no switch has set, then turns the special pointer codes into a kind of pointing device. The
 * help page prints its pointer list from the same table that the lookup uses.
 */
#include "vexloadi/startup/device_switches.h"

#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

namespace {

// Lets pointer codes share the row type of the adaptor table.
constexpr int16_t Code(Mouse m) {
  return int16_t(m);
}

}  // namespace

// The row with code 0 ends the search in FindSwitch, so a switch that is to be found needs a code
// other than 0. This is why /M:0 has a code of its own: it also tells a request for no mouse from
// the absence of a switch.
const DeviceSwitch PointerTable[] = {
    {"/M:0", Code(Mouse::kSwitchNone), "No mouse installed", 0},
    {"/M:A", Code(Mouse::kSwitchAdiDigitizer), "ADI digitizer installed", 0},
    {"/M:B", Code(Mouse::kBus), "Microsoft bus mouse", 0},
    {"/M:1", Code(Mouse::kMicrosoftCom1), "Microsoft serial mouse, COM1", 0},
    {"/M:2", Code(Mouse::kMicrosoftCom2), "Microsoft serial mouse, COM2", 0},
    {"/M:D", Code(Mouse::kDosDriver), "DOS driver for mouse", 0},
    {"/M:S1", Code(Mouse::kSwitchTabletCom1), "Summagraphics MM series, COM1", 0},
    {"/M:S2", Code(Mouse::kSwitchTabletCom2), "Summagraphics MM series, COM2", 0},
    {"/1", Code(Mouse::kMouseSystemsCom1), "Mouse Systems serial mouse, COM1", 0},
    {"/2", Code(Mouse::kMouseSystemsCom2), "Mouse Systems serial mouse, COM2", 0},
    {"", 0, "*** No input devices or serial ports located ***", 0},
};

// Searched from the top until the row with code 0. Several switches may share a code: /E and /E:3
// both give 0x210, so the short form acts as a default. The plain /M here does not collide with
// the pointer switches, because SwitchMatches refuses a text that is followed by a colon.
const DeviceSwitch AdaptorTable[] = {
    {"/A:1", int16_t(0x80), "Compaq III & AT&T", 0},
    {"/A:2", int16_t(0x81), "AT&T DEB Graphics", 16},
    {"/A:3", int16_t(0x82), "AT&T DEB Graphics", 16},
    {"/C", int16_t(0x6), "IBM CGA", 2},
    {"/C:1", int16_t(0x6), "IBM CGA", 2},
    {"/C:2", int16_t(0x4), "IBM CGA", 4},
    {"/D:1", int16_t(0x20), "Sigma Design Color-400", 16},
    {"/D:2", int16_t(0x21), "Sigma Design Laser View", 0},
    {"/D:3", int16_t(0x22), "Cornerstone Vista-1600", 0},
    {"/D:4", int16_t(0x25), "Vista-1600 - alternate", 0},
    {"/D:5", int16_t(0x23), "Cornerstone DualPage", 0},
    {"/D:6", int16_t(0x24), "DualPage - JP1 off", 0},
    {"/E", int16_t(0x210), "IBM EGA", 16},
    {"/E:1", int16_t(0x200), "IBM EGA", 0},
    {"/E:2", int16_t(0x220), "IBM EGA", 16},
    {"/E:3", int16_t(0x210), "IBM EGA", 16},
    {"/E:4", int16_t(0x230), "IBM EGA", 16},
    {"/E:5", int16_t(0x233), "IBM MCGA", 2},
    {"/E:6", int16_t(0x231), "IBM EGA", 2},
    {"/E:7", int16_t(0x232), "IBM VGA", 16},
    {"/E:8", int16_t(0x234), "IBM VGA - analog", 256},
    {"/F", int16_t(0x239), "IBM PCjr & Tandy 1000 EX", 16},
    {"/F:1", int16_t(0x235), "EGA-non BIOS init", 16},
    {"/F:2", int16_t(0x236), "VGA-non BIOS init", 16},
    {"/F:3", int16_t(0x237), "VGA-non BIOS init", 16},
    {"/G", int16_t(0x206), "Genoa SuperEGA HiRes", 16},
    {"/G:1", int16_t(0x212), "Genoa SuperVGA HiRes-10", 256},
    {"/G:2", int16_t(0x213), "Genoa SuperVGA HiRes-10", 256},
    {"/G:3", int16_t(0x207), "Genoa SuperVGA HiRes-10", 16},
    {"/H", int16_t(0x8), "Hercules", 0},
    {"/J", int16_t(0x273), "NEC PC-9800/VM", 16},
    {"/J:1", int16_t(0x273), "NEC PC-9800/VM", 16},
    {"/J:2", int16_t(0x263), "NEC PC-9800/VM", 2},
    {"/K", int16_t(0x23B), "Orchid Designer VGA", 16},
    {"/K:1", int16_t(0x23D), "Orchid Designer VGA", 256},
    {"/K:2", int16_t(0x23E), "Orchid Designer VGA", 256},
    {"/K:3", int16_t(0x23C), "Orchid Designer VGA", 16},
    {"/L", int16_t(0x204), "Tseng Labs EVA/480", 16},
    {"/L:1", int16_t(0x204), "Tseng Labs EVA/480", 16},
    {"/L:2", int16_t(0x205), "Paradise Auto EGA/480", 16},
    {"/L:3", int16_t(0x202), "NSI Smart EGA/Plus", 16},
    {"/M", int16_t(0x2), "MDS Genius Display", 0},
    {"/O", int16_t(0x4000), "Toshiba 3100", 0},
    {"/R", int16_t(0x1000), "Number 9 Revolution 512x8", 256},
    {"/S", int16_t(0x100), "STB GraphicsPlus-II", 0},
    {"/S:1", int16_t(0x100), "STB GraphicsPlus-II", 0},
    {"/S:2", int16_t(0x101), "STB GraphicsPlus-II", 16},
    {"/S:3", int16_t(0x102), "STB GraphicsPlus-II", 4},
    {"/S:4", int16_t(0x180), "STB GraphicsPlus-III", 0},
    {"/S:5", int16_t(0x23D), "STB VGA Extra/EM", 256},
    {"/S:6", int16_t(0x23E), "STB VGA Extra/EM", 256},
    {"/S:7", int16_t(0x23B), "STB VGA Extra/EM", 16},
    {"/S:8", int16_t(0x23C), "STB VGA Extra/EM", 16},
    {"/T", int16_t(0x10), "Tecmar Graphics-Master", 0},
    {"/T:1", int16_t(0x10), "Tecmar Graphics-Master", 0},
    {"/T:2", int16_t(0x11), "Tecmar Graphics-Master", 0},
    {"/T:3", int16_t(0x13), "Tecmar Graphics-Master", 16},
    {"/T:4", int16_t(0x14), "Tecmar Graphics-Master", 16},
    {"/T:5", int16_t(0x12), "Tecmar Graphics-Master", 16},
    {"/U", int16_t(0x208), "Video-7 Vega Deluxe", 16},
    {"/U:1", int16_t(0x208), "Video-7 Vega Deluxe", 16},
    {"/U:2", int16_t(0x209), "Video-7 Vega Deluxe", 16},
    {"/U:3", int16_t(0x20A), "Video-7 VGA", 16},
    {"/U:4", int16_t(0x20B), "Video-7 VGA", 16},
    {"/U:7", int16_t(0x20F), "Video-7 V-RAM VGA", 2},
    {"/V:1", int16_t(0x400), "Everex Edge", 16},
    {"/V:2", int16_t(0x401), "Everex Edge", 16},
    {"/W", int16_t(0x42), "WYSE WY-700 Display", 0},
    {"/W:1", int16_t(0x42), "WYSE WY-700 Display", 0},
    {"/W:2", int16_t(0x41), "WYSE WY-700 Display", 0},
    {"/W:3", int16_t(0x40), "WYSE WY-700 Display", 0},
    {"/X", int16_t(0x800), "IBM 3270 PC", 2},
    {"/X:1", int16_t(0x800), "IBM 3270 PC", 2},
    {"/X:2", int16_t(0x801), "IBM 3270 PC", 4},
    {"", 0, "*** WARNING: No graphics adaptors located. ***", 0},
};

namespace {

// A row matches at a "/" when every character of its text is there and the
// buffer character after it is not ":", so "/E" does not match "/E:1".
bool SwitchMatches(const char* at, const char* text) {
  size_t n = std::strlen(text);
  // When the n characters are equal, at[n] is at worst the terminator, so the look ahead stays
  // inside the string.
  return std::strncmp(at, text, n) == 0 && at[n] != ':';
}

// Returns null for a switch that the table does not have; the caller then keeps its earlier value.
const DeviceSwitch* FindSwitch(const DeviceSwitch* table, const char* at) {
  for (const DeviceSwitch* row = table; row->code != 0; ++row) {
    if (SwitchMatches(at, row->text)) return row;
  }
  return nullptr;
}

}  // namespace

// Fills AdaptorCode and MouseCode, which stay 0 and kNone when no switch is found. For the tail
// "plan /e:7 /m:1" the buffer becomes PLAN/E:7/M:1; /E is refused because of the colon, /E:7 gives
// 0x232, and /M:1 is found in the pointer table.
void ReadDeviceSwitches() {
  Startup.AdaptorCode = 0;
  Startup.MouseCode = Mouse::kNone;
  char buffer[128];
  std::strncpy(buffer, pc::dos::CommandTail(), 127);
  // strncpy writes no terminator when the source has 127 characters or more.
  buffer[127] = '\0';
  const char* metaparm = pc::dos::GetEnv("METAPARM");
  // Any slash in the command tail, even one of another option such as /Ncs, makes the environment
  // variable count for nothing.
  if (std::strchr(buffer, '/') == nullptr && metaparm != nullptr) {
    std::strncpy(buffer, metaparm, 127);
    buffer[127] = '\0';
  }
  // Upper case, blanks removed.
  char* out = buffer;
  // The text is packed in place, which works because out never gets ahead of in. Removing blanks
  // lets "/E :7" match as /E:7. The cast keeps characters above 127 from reaching toupper as
  // negative values.
  for (const char* in = buffer; *in != '\0'; ++in) {
    if (*in != ' ') *out++ = char(std::toupper(uint8_t(*in)));
  }
  *out = '\0';
  // Each slash is tried in both tables, and a later switch replaces an earlier one of the same
  // table.
  for (const char* at = std::strchr(buffer, '/'); at != nullptr; at = std::strchr(at + 1, '/')) {
    if (at[1] == '?') ShowSwitchHelp();
    if (const DeviceSwitch* row = FindSwitch(AdaptorTable, at))
      Startup.AdaptorCode = uint16_t(row->code);
    if (const DeviceSwitch* row = FindSwitch(PointerTable, at))
      Startup.MouseCode = Mouse(row->code);
  }
}

// Reduces the detected bits to one adaptor code. The tests run in order of precedence, so moving
// one changes the result when several bits are set: 0x14 gives 6, the CGA code, because bit 4 is
// tested before bit 0x10. Zero means that nothing was recognised.
uint16_t AdaptorForDetection(uint16_t s) {
  if (s == 0x4140 || s == 0x664A || s == 0x273) return s;
  // These combinations must be tested before the plain 0x200 case, which would also accept them:
  // 0x218 gives 0x200, and 0x208 gives 0x230.
  if ((s & 0x208) == 0x208 || (s & 0x204) == 0x204) return (s & 0x30) == 0x10 ? 0x200 : 0x230;
  if (s & 0x200) {
    // With bit 0x100 also set, bit 0x10 decides: 0x310 gives 0x233 and 0x300 gives 0x232. Without
    // it, 0x210 gives 0x200, 0x270 gives 0x230, and what remains falls to 0x210.
    if (s & 0x100) return (s & 0x10) ? 0x233 : 0x232;
    if ((s & 0x30) == 0x10) return 0x200;
    if ((s & 0x30) == 0x30 && (s & 0xC0)) return 0x230;
    return 0x210;
  }
  if (s & 0x80) return (s & 1) ? 0x82 : 0x80;
  if (s & 0x4000) return 0x4000;
  if (s & 4) return 6;
  if (s & 8) return 8;
  if (s & 0x10) return (s & 2) ? 0x13 : 0x10;
  if (s & 0x400) return 0x400;
  if (s & 0x100) return 0x100;
  if (s & 0x800) return (s & 1) ? 0x801 : 0x800;
  if (s & 0x20) return 0x20;
  if (s & 0x42) return 0x42;
  return 0;
}

// A switch wins over detection: DetectMouse is skipped when a pointer was named, and DetectDisplay
// when an adaptor was.
void ChooseDevices() {
  uint16_t d = Startup.MouseCode == Mouse::kNone ? DetectMouse() : 0;
  if (Startup.AdaptorCode == 0) Startup.AdaptorCode = AdaptorForDetection(DetectDisplay());
  if (Startup.MouseCode == Mouse::kNone) {
    // When both are detected, the DOS driver is preferred to the bus mouse.
    Startup.MouseCode = (d & kDetectedDosDriver)  ? Mouse::kDosDriver
                        : (d & kDetectedBusMouse) ? Mouse::kBus
                                                  : Mouse::kNone;
  }
  switch (Startup.MouseCode) {
    case Mouse::kSwitchNone:
      // The special code has done its work by now, having kept DetectMouse from running.
      Startup.MouseCode = Mouse::kNone;
      break;
    case Mouse::kSwitchAdiDigitizer:
      Startup.PointingDeviceKind = PointingDevice::kAdiDigitizer;
      break;
    case Mouse::kSwitchTabletCom1:
      Startup.PointingDeviceKind = PointingDevice::kTabletCom1;
      break;
    case Mouse::kSwitchTabletCom2:
      Startup.PointingDeviceKind = PointingDevice::kTabletCom2;
      break;
    default:
      break;
  }
  // A digitizer or tablet excludes the mouse, so its switch code must not remain as a mouse code.
  if (Startup.PointingDeviceKind != PointingDevice::kMouse) Startup.MouseCode = Mouse::kNone;
}

// Does not return: after two pages, with a key press between them, it ends the program with exit
// code 0.
void ShowSwitchHelp() {
  static const char* const kRule =
      "\n=====================================================================\n";
  pc::con::ClrScr();
  pc::con::GotoXY(1, 1);
  pc::dos::Puts("\n\n  Command line parameters");
  pc::dos::Puts(kRule);
  pc::dos::Puts("\n     VEXLOADI [d:] [filename] [/Ncs] [/I0x#] [/mp]\n");
  pc::dos::Puts("\n  [d:]       - optional disk drive specifier.");
  pc::dos::Puts("\n  [filename] - optional drawing or slide filename.");
  pc::dos::Puts("\n  [/Ncs]     - disables portions of the screen area.");
  pc::dos::Puts("\n               Ex. /Nc - removes the command prompt area.");
  pc::dos::Puts("\n                   /Ns - removes the screen menu area.");
  pc::dos::Puts(
      "\n                   /Ncs - removes both the command prompt and screen menu areas.");
  pc::dos::Puts("\n               Your option should match your AutoCAD display configuration.");
  pc::dos::Puts("\n  [/I0x#]    - ADI interrupt vector.  (default is 0x7A)");
  pc::dos::Puts("\n               Ex. /I0x7B  sets the interrupt vector to hex 7B.");
  pc::dos::Puts("\n  [/mp]      - Mouse selection (see below).\n\n");
  pc::dos::Puts("press a key for more.");
  pc::bios::ReadKey();
  pc::dos::Puts("\n\n  Input Devices (Mouse)");
  pc::dos::Printf("\n\n%-5s   %-40s", "Cmd Line", "Pointing Device");
  pc::dos::Puts(kRule);
  // The loop goes by count and not by the row with code 0, so kPointerRows has to be kept in step
  // with the table.
  for (int i = 0; i < kPointerRows; ++i) {
    pc::dos::Printf(" %-5s - %-40s", PointerTable[i].text, PointerTable[i].description);
    pc::dos::Puts("\n");
  }
  pc::dos::Exit(0);
}

}  // namespace vexloadi
