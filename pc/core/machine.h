// The machine: the one PC that the programs run on, shared by the parts of
// pc/. Program code never includes this header.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/bus.h"
#include "pc/core/pic.h"
#include "pc/core/pointer_follow.h"
#include "pc/core/program.h"
#include "pc/core/settings.h"

namespace pc {

// The text screen: 80 x 25 cells of character (low byte) and attribute.
struct TextScreen {
  uint16_t cells[25][80] = {};
  int cursor_x = 0;  // 0-based screen column
  int cursor_y = 0;  // 0-based screen row
  uint16_t cursor_shape = 0x0607;
  // The console's text window, 0-based inclusive, and the text attribute.
  // They belong to the program that writes, as its C library's window did
  // under DOS: a program starts with the whole screen in the normal
  // attribute, and a child's window never becomes its parent's.
  int win_left = 0, win_top = 0, win_right = 79, win_bottom = 24;
  uint8_t attribute = 0x07;

  void ResetConsole() {
    win_left = 0, win_top = 0, win_right = 79, win_bottom = 24;
    attribute = 0x07;
  }
  void KeepConsoleOf(const TextScreen& program) {
    win_left = program.win_left, win_top = program.win_top;
    win_right = program.win_right, win_bottom = program.win_bottom;
    attribute = program.attribute;
  }
};

// A character the display driver wrote in a cell of its framebuffer, with
// its palette colours; code 0 where no text stands.
struct GraphicsTextCell {
  uint8_t code = 0;
  uint8_t foreground = 0, background = 0;
};

// What the display driver shows in graphics mode, for the front ends: an
// 8-bit indexed framebuffer and its palette (0x00RRGGBB), and the text it
// holds in character cells (the menus, dialogs and messages), for a front
// end that shows text as text.
struct GraphicsSurface {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;      // width * height, rows from the top
  const uint32_t* palette = nullptr;    // 256 entries
  int text_columns = 0, text_rows = 0;  // cells of cell_width x cell_height dots
  int cell_width = 8, cell_height = 16;
  const GraphicsTextCell* text = nullptr;  // text_columns * text_rows, rows from the top
};

// The pointer as the host sees it: its position on the PC's screen (pixels
// of the current mode from the top left) and the buttons held (bit 0 left,
// bit 1 right, bit 2 middle). Present when the machine has a pointing device
// for it to drive.
struct PointerState {
  bool present = false;
  // In the middle of the screen at first, as a mouse driver's reset puts it.
  // The position is kept for a screen of this size, so that it stays on the
  // same spot when the mode changes (ScreenPosition). It is the position the
  // pointing devices report; the host pointer is brought there by `follow`.
  int screen_x = 320, screen_y = 100;
  int screen_width = 640, screen_height = 200;
  uint8_t buttons = 0;
  PointerFollower follow;
};

class FrontEnd;

namespace detail {
// One of these a type of part: its address names the type.
template <typename T>
inline constexpr char kPartKey = 0;
}  // namespace detail

class Machine {
 public:
  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  // The parts go in the reverse order of their making.
  ~Machine();

  // The record of the part of this PC that keeps its state in a T (the
  // drive table and handles, the directory searches, ...): made on its
  // first use, destroyed with the machine. The parts keep no state of
  // their own elsewhere, so that a new machine starts from nothing and
  // nothing of an ended one is left behind.
  template <typename T>
  T& Part();
  // Destroys the parts, the last made first, while the machine is still
  // the booted one: a part that goes may still reach the others.
  void EndParts();

  Settings settings;
  // Far addresses, routines, vectors and ports.
  detail::Bus bus;
  detail::InterruptControllers pic;
  TextScreen screen;
  PointerState pointer;
  std::deque<uint16_t> keys;   // the BIOS keyboard buffer
  bool graphics_mode = false;  // the display driver shows its framebuffer
  GraphicsSurface graphics;    // filled in by the display driver
  // Draws a character of DOS or BIOS text output while graphics_mode is on:
  // the display driver's, which writes it on its framebuffer.
  std::function<void(char)> graphics_teletype;
  std::unique_ptr<FrontEnd> front;
  bool interrupts_enabled = true;
  // Set while the program is blocked in a key read (as opposed to polling):
  // a front end may tell the two kinds of idleness apart.
  bool blocked_on_input = false;
  // The program's polls for input and reads of the timer: the timer's
  // ticks on a machine without a real clock (pc/core/timer.h).
  uint64_t polls = 0;

  // Something observable happened (screen, drawing, file): a polling
  // program is busy, not idle.
  void NoteActivity() { empty_polls_ = 0; }
  // The program looked for input without waiting (a key check, a mouse
  // read). Counts towards idleness and lets the front end feed input.
  // Inline: a plot looks after every record, a redraw after every entity.
  void PollInput();
  // The program waits for input and has nothing else to do.
  void WaitInput();
  // Keys typed by the front end.
  void PushKey(uint16_t key);
  // Screen content changed (text cells, mode, framebuffer). Only noted:
  // drawing costs nothing more, and the front end presents the changes
  // together when it looks, at pump or idle time.
  void ScreenChanged() {
    screen_changed_ = true;
    empty_polls_ = 0;
  }
  // Whether the screen changed since the front end last asked.
  bool TakeScreenChange() {
    bool changed = screen_changed_;
    screen_changed_ = false;
    return changed;
  }
  // Ctrl-Break typed: the BIOS leaves a zero word in the keyboard buffer and
  // raises interrupt 1Bh, where DOS passes it on to the program (23h).
  void CtrlBreak();

  // Hooks run at safe points (pc calls): hardware interrupts, front-end
  // events.
  void SafePoint();

 private:
  struct PartRecord {
    const void* key;
    std::shared_ptr<void> record;
  };

  // Parts lately asked for, by their key's address: a cache of parts_.
  struct PartSeen {
    const void* key = nullptr;
    void* record = nullptr;
  };
  static constexpr size_t kPartsSeen = 32;

  // The part of `key`, made by `make` when there is none yet; remembered
  // in seen_.
  void* FindPart(const void* key, std::shared_ptr<void> (*make)());

  // Polls in a row that find no input, with nothing drawn, written or read
  // in between, before a polling program counts as idle.
  static constexpr uint32_t kIdlePolls = 1000;
  void IdleAfterPolls();

  uint32_t empty_polls_ = 0;
  bool screen_changed_ = true;
  std::vector<PartRecord> parts_;
  std::array<PartSeen, kPartsSeen> seen_{};
};

template <typename T>
inline T& Machine::Part() {
  const void* key = &detail::kPartKey<T>;
  // The timer and the far heap are asked for at every key check and
  // allocation: a part found once is found again in a few instructions.
  const PartSeen& seen = seen_[reinterpret_cast<uintptr_t>(key) % kPartsSeen];
  if (seen.key == key) [[likely]]
    return *static_cast<T*>(seen.record);
  return *static_cast<T*>(
      FindPart(key, [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
}

namespace detail {
extern Machine* booted_machine;  // null before the first boot and after shutdown
[[noreturn]] void MachineNotBooted();
}  // namespace detail

// The machine. Using it before a boot is an error (std::logic_error): every
// run boots explicitly, RunProgram for a program, pc::testing for a test.
// Inline: every pc call asks for it.
inline Machine& TheMachine() {
  if (detail::booted_machine == nullptr) [[unlikely]]
    detail::MachineNotBooted();
  return *detail::booted_machine;
}
inline bool MachineExists() {
  return detail::booted_machine != nullptr;
}

// Builds the machine afresh: vectors, BIOS, front end, and the resident
// drivers asked for. Without a front end the headless one is made from the
// settings.
void BootMachine(const Settings& settings, const ResidentDrivers& drivers,
                 std::unique_ptr<FrontEnd> front = nullptr);
// Ends it: open files closed, the front end finished. Gives the exit code
// the front end ends the run with when it fails at the end (the last
// capture not written), else 0.
int ShutdownMachine();

// The front end connects the machine to a host screen and input.
class FrontEnd {
 public:
  // Pumped at every pump_cadence-th safe point (1: at every one). Safe
  // points come by the million in a redraw: they are counted inline, and
  // those between two pumps cost no call.
  explicit FrontEnd(uint32_t pump_cadence = 1)
      : pump_cadence_(pump_cadence == 0 ? 1 : pump_cadence), safe_points_left_(pump_cadence_) {}
  // Far calls stop counting on a front end that goes (regs.h).
  virtual ~FrontEnd();
  // The cadence of a front end that takes nothing at its pumps.
  static constexpr uint32_t kNoPump = UINT32_MAX;
  // Takes host events (keys, pointer, window closing) into the machine.
  // Must be cheap when nothing happened. A front end that shows the screen
  // presents it here and in Idle, when Machine::TakeScreenChange says it
  // changed.
  virtual void Pump() {}
  // A safe point of the machine: the count of them, and the pump at its
  // cadence. The count starts again before the pump, which may throw.
  void SafePoint() {
    if (--safe_points_left_ != 0) [[likely]]
      return;
    safe_points_left_ = pump_cadence_;
    Pump();
  }
  // The same for a safe point with no pump due, counted; false, with
  // nothing counted, when the pump is due.
  bool QuietSafePoint() {
    if (safe_points_left_ == 1) return false;
    --safe_points_left_;
    return true;
  }
  // The count itself, which a far call to the routine called last runs
  // down as QuietSafePoint does (regs.h).
  uint32_t* SafePointCount() { return &safe_points_left_; }
  // The program is idle waiting for input: a script front end hands over
  // its next item, an interactive one waits for a host event.
  virtual void Idle() = 0;
  // DOS standard output as written by the program (already on the screen).
  virtual void StandardOutput(const char* /*bytes*/, size_t /*count*/) {}
  // The speaker sounded.
  virtual void Beep() {}
  // The host's title for what the user looks at ("Vexlo — ~/cad/plan.dwg"),
  // for a window's title bar or a terminal's title, in UTF-8.
  virtual void SetTitle(const std::string& /*title*/) {}
  // The last program ends: leave the last screen where the user sees it.
  virtual void Finish() {}
  // Whether the machine's clock follows the host's. A scripted front end
  // says no: its timer ticks advance with the program's polls, so that a
  // script gives the same screens on every run.
  virtual bool RealTime() const { return true; }

 private:
  uint32_t pump_cadence_;
  uint32_t safe_points_left_;
};

inline void Machine::SafePoint() {
  if (front) front->SafePoint();
  if (pic.lines_open) detail::ServeOpenLines();
}

namespace devices {
extern bool host_serial_open;
void PollOpenHostSerial();
}  // namespace devices
void FollowHostPointer();  // pointer.h

inline void Machine::PollInput() {
  ++polls;  // as detail::CountPoll counts it
  // Bytes from host serial devices, passed to their ports.
  if (devices::host_serial_open) [[unlikely]]
    devices::PollOpenHostSerial();
  // Only while the host pointer is being followed.
  if (pointer.follow.active()) [[unlikely]]
    FollowHostPointer();
  SafePoint();
  if (!keys.empty()) {
    empty_polls_ = 0;
    return;
  }
  if (++empty_polls_ >= kIdlePolls) [[unlikely]]
    IdleAfterPolls();
}

namespace detail {
// Serves the asserted, unmasked lines by priority through the interrupt
// vector table (08h-0Fh, 70h-77h), with interrupts disabled for the
// handler, as a CPU enters one. Runs at safe points while interrupts are
// enabled; a handler that enables interrupts is not interrupted in turn.
// Every pc call comes here: the common case, no line open, is one test.
inline void DispatchInterrupts() {
  if (TheMachine().pic.lines_open) ServeOpenLines();
}
}  // namespace detail

// Thrown through program code when the PC is switched off (the window was
// closed) or the program exits; caught by RunProgram.
struct ProgramEnd {
  int exit_code = 0;
  // Ended by the program (DOS's end of program), not by the PC going off:
  // only then does DOS close the files it holds open, so that files being
  // written take their names.
  bool by_program = false;
};

// The front end the settings and the host call for; null, with a message on
// standard error, when the one VEXLO_HOST names cannot be opened.
std::unique_ptr<FrontEnd> MakeFrontEnd(const Settings& settings);
// The headless front end; null with the reason in `error` when its key
// script is wrong (without `error` the reason is said and no script is used).
std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const Settings& settings,
                                               std::string* error = nullptr);

namespace detail {
void InstallBios();
void InstallMouseDriver();
uint32_t TimerTickCount();
// A byte of the BIOS data area (segment 0x40).
uint8_t BiosDataByte(uint16_t offset);
void SetBiosDataByte(uint16_t offset, uint8_t value);
// The adapter memory, ROMs and card ports of the machine profile.
void InstallProfile();
// The resident ADI display driver, at VEXLO_ADI_VECTOR unless "none"; it
// goes with the machine.
void InstallAdiDriver();
void RemoveAdiDriver();
// DOS's Ctrl-Break handling: 1Bh passes a break on to the vector at 23h.
void InstallCtrlBreak();
// DOS standard output (handles 1 and 2): on the screen and to the front end.
void DosStdoutWrite(const char* bytes, size_t count);
}  // namespace detail

}  // namespace pc
