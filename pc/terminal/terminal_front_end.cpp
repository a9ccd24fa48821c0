// The terminal front end: the PC's screen, keyboard and mouse in the
// user's terminal. It only wires the parts together: the description for
// the sequences, the key decoder for input, the cell writer for text and
// cell pictures, chafa for images, the session for taking the terminal and
// giving it back.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pc/core/front_end_module.h"
#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/core/text_screen.h"
#include "pc/terminal/cells.h"
#include "pc/terminal/description.h"
#include "pc/terminal/key_decoder.h"
#include "pc/terminal/picture.h"
#include "pc/terminal/session.h"
#include "pc/terminal/text_overlay.h"

namespace pc {
namespace {

using terminal::Input;

// The terminal is looked at at most this often; the clock is read at every
// kPumpsPerClock-th safe point, which is when the machine pumps.
constexpr uint64_t kPollIntervalMs = 2;
constexpr uint32_t kPumpsPerClock = 16;
// The longest Idle waits for input before it lets the program look again.
constexpr int kIdleWaitMs = 10;
// Esc alone versus the start of a sequence: what follows Esc within this
// time belongs to it (as ncurses' ESCDELAY, shorter).
constexpr uint64_t kEscapeWaitMs = 40;
// Redraws while the program is busy: text at most every 16 ms; a picture
// at most every 250 ms, as it grows (each costs chafa some milliseconds,
// taken from the drawing). When the program waits, the screen is drawn
// at once.
constexpr uint64_t kTextIntervalMs = 16;
constexpr uint64_t kPictureIntervalMs = 250;
constexpr uint64_t kBellIntervalMs = 100;
constexpr int kLargestPicture = 4096;
constexpr uint16_t kCtrlC = 0x2E03;
constexpr size_t kBiosBufferKeys = 15;
// The exit code of a program stopped from the keyboard, as a shell gives
// one ended by an interrupt.
constexpr int kStoppedExitCode = 130;

uint64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

uint64_t FrameHash(const GraphicsSurface& g) {
  // FNV-1a over the pixels and the palette, eight bytes at a time.
  uint64_t h = 1469598103934665603ull ^ uint64_t(g.width) ^ (uint64_t(g.height) << 32);
  size_t n = size_t(g.width) * size_t(g.height);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, g.pixels + i, 8);
    h = (h ^ word) * 1099511628211ull;
  }
  for (; i < n; ++i) h = (h ^ g.pixels[i]) * 1099511628211ull;
  for (int c = 0; c < 256; ++c) h = (h ^ g.palette[c]) * 1099511628211ull;
  return h;
}

}  // namespace

class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd(terminal::Description description, terminal::PictureMode picture_mode)
      : FrontEnd(kPumpsPerClock),
        description_(std::move(description)),
        writer_(description_.caps),
        decoder_(description_.keys),
        picture_(picture_mode, description_.caps.colours) {}

  bool Open(std::string* error) {
    if (!terminal::TakeTerminal(description_.enter, description_.leave, error)) return false;
    size_ = terminal::CurrentSize();
    return true;
  }

  void Pump() override {
    if (busy_) return;
    uint64_t now = NowMs();
    if (now - last_poll_ms_ < kPollIntervalMs) return;
    Busy busy(busy_);
    last_poll_ms_ = now;
    TakeInput(0);
    DrawIfDue(now, false);
  }

  void Idle() override {
    Busy busy(busy_);
    DrawIfDue(NowMs(), true);
    int wait = kIdleWaitMs;
    if (decoder_.Pending()) wait = int(kEscapeWaitMs);
    TakeInput(wait);
    last_poll_ms_ = NowMs();
    DrawIfDue(last_poll_ms_, true);
  }

  void SetTitle(const std::string& title) override {
    if (description_.title_start.empty()) return;
    // A host name may hold any byte but the terminal's controls.
    std::string text;
    for (char c : title) {
      if (uint8_t(c) >= 0x20 && c != 0x7F) text += c;
    }
    terminal::WriteOut(description_.title_start + text + description_.title_end);
  }

  void Beep() override {
    uint64_t now = NowMs();
    if (now - last_bell_ms_ < kBellIntervalMs) return;
    last_bell_ms_ = now;
    terminal::WriteOut(description_.bell);
  }

  void Finish() override {
    terminal::GiveTerminalBack();
    // What DOS would leave on the text screen stays where the user sees it.
    std::string text = ScreenTextForHost(TheMachine().screen);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (stopped_with_ctrl_c_) {
      std::fprintf(stderr, "vexlo: stopped with Ctrl-C; the program was not reading keys\n");
    }
  }

  ~TerminalFrontEnd() override { terminal::GiveTerminalBack(); }

 private:
  struct Busy {
    explicit Busy(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Busy() { flag_ = was_; }
    bool& flag_;
    bool was_;
  };

  bool GraphicsShown() const {
    const Machine& m = TheMachine();
    const GraphicsSurface& g = m.graphics;
    return m.graphics_mode && g.pixels != nullptr && g.palette != nullptr && g.width > 0 &&
           g.height > 0 && g.width <= kLargestPicture && g.height <= kLargestPicture;
  }

  bool TooSmall() const { return size_.columns < 80 || size_.rows < 25; }

  // Reads what the terminal sent, waiting up to `wait_ms` for the first
  // byte, and hands it to the machine.
  void TakeInput(int wait_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal::WakeDescriptor(), POLLIN, 0}};
    int ready = poll(fds, 2, wait_ms);
    if (terminal::Resized()) {
      size_ = terminal::CurrentSize();
      redraw_all_ = true;
      dirty_ = true;
    }
    std::vector<Input> inputs;
    uint64_t now = NowMs();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[512];
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, size_t(n)), &inputs);
        last_byte_ms_ = now;
      } else if (n == 0 || (fds[0].revents & (POLLHUP | POLLERR))) {
        // The terminal went away: nobody is left to type.
        throw ProgramEnd{0};
      }
    }
    if (decoder_.Pending() && now - last_byte_ms_ >= kEscapeWaitMs) decoder_.Flush(&inputs);
    while (TooSmall()) WaitForRoom();
    for (const Input& in : inputs) Deliver(in);
  }

  void Deliver(const Input& in) {
    Machine& m = TheMachine();
    switch (in.kind) {
      case Input::kKey:
        // Ctrl-C is a key of the programs (cancel, copy the tagged files);
        // typed into a full keyboard buffer, when the program has stopped
        // reading keys, it switches the PC off, as closing the window does.
        if (in.word == kCtrlC && m.keys.size() >= kBiosBufferKeys) {
          stopped_with_ctrl_c_ = true;
          throw ProgramEnd{kStoppedExitCode};
        }
        m.PushKey(in.word);
        break;
      case Input::kBreak:
        m.CtrlBreak();
        break;
      case Input::kMouse:
        Mouse(in.mouse);
        break;
    }
  }

  void Mouse(const terminal::MouseReport& report) {
    if (!TheMachine().pointer.present) return;
    if (report.kind == terminal::MouseReport::kWheel) {
      // The report's first wheel button is up, its second down.
      PointerWheel(report.button == 0 ? 1 : -1);
      return;
    }
    int width = 0, height = 0;
    ScreenPixels(&width, &height);
    int x = 0, y = 0;
    if (GraphicsShown()) {
      if (!picture_.CellToPixel(report.column, report.row, width, height, &x, &y)) {
        // Outside the picture: buttons still count, the pointer stays.
        PointerLeft();
        x = -1;
      }
    } else {
      // The DOS mouse driver counts 8 x 8 pixels to a text cell.
      x = std::min(report.column, 79) * width / 80;
      y = std::min(report.row, 24) * height / 25;
    }
    if (x >= 0) PointerMoveTo(x, y);
    if (report.button < 0 || report.kind == terminal::MouseReport::kMotion) return;
    int button = report.button;
    if (report.kind == terminal::MouseReport::kPress) {
      PointerButton(button, true);
    } else {
      // The SGR release names its button; a release of a button not held
      // changes nothing.
      if (TheMachine().pointer.buttons & (1 << button)) PointerButton(button, false);
    }
  }

  // The terminal is too small for the PC's screen: a message, and the
  // program waits until it is large enough. Ctrl-C switches the PC off.
  void WaitForRoom() {
    char text[200];
    std::snprintf(text, sizeof text,
                  "The terminal is %d x %d; Vexlo needs at least 80 x 25. Make it larger, or "
                  "press Ctrl-C to end.",
                  size_.columns, size_.rows);
    terminal::WriteOut(description_.caps.reset + description_.clear + description_.hide_cursor +
                       text);
    writer_.Forget();
    redraw_all_ = true;
    dirty_ = true;
    for (;;) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal::WakeDescriptor(), POLLIN, 0}};
      poll(fds, 2, -1);
      if (terminal::Resized()) {
        size_ = terminal::CurrentSize();
        return;
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[64];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) throw ProgramEnd{0};
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] == '\x03') throw ProgramEnd{0};
        }
      }
    }
  }

  // Mouse reports once the machine is there to say whether it has a
  // pointer; without one the terminal keeps its mouse for itself
  // (selecting text to copy).
  void StartMouse() {
    mouse_decided_ = true;
    if (TheMachine().pointer.present) {
      terminal::AddSequences(description_.mouse_on, description_.mouse_off);
    }
  }

  void DrawIfDue(uint64_t now, bool idle) {
    if (!mouse_decided_) StartMouse();
    if (TooSmall()) return;
    if (TheMachine().TakeScreenChange()) dirty_ = true;
    bool graphics = GraphicsShown();
    // The text cursor's place and shape are no screen change the machine
    // reports: they are looked at on every draw.
    if (!graphics && CursorChanged()) dirty_ = true;
    if (!dirty_) return;
    uint64_t interval = graphics ? kPictureIntervalMs : kTextIntervalMs;
    if (!idle && now - last_draw_ms_ < interval) return;
    dirty_ = false;
    last_draw_ms_ = now;
    std::string out;
    if (graphics != graphics_shown_ || redraw_all_) {
      out += description_.caps.reset + description_.clear;
      writer_.Forget();
      shown_ = terminal::CellGrid();
      picture_hash_ = 0;
      graphics_shown_ = graphics;
      redraw_all_ = false;
      cursor_visible_ = -1;
    }
    if (graphics) {
      DrawPicture(&out);
    } else {
      DrawText(&out);
    }
    terminal::WriteOut(out);
  }

  bool CursorChanged() const {
    const TextScreen& s = TheMachine().screen;
    return s.cursor_x != cursor_x_ || s.cursor_y != cursor_y_ || s.cursor_shape != cursor_shape_;
  }

  void DrawText(std::string* out) {
    const TextScreen& s = TheMachine().screen;
    terminal::TextScreenCells(s, description_.caps.colours, &wanted_);
    *out += writer_.Update(shown_, wanted_);
    cursor_x_ = s.cursor_x;
    cursor_y_ = s.cursor_y;
    cursor_shape_ = s.cursor_shape;
    int first = 0, last = 0;
    bool visible = CursorLines(s.cursor_shape, &first, &last) && s.cursor_x >= 0 &&
                   s.cursor_x < 80 && s.cursor_y >= 0 && s.cursor_y < 25;
    if (visible) {
      *out += description_.caps.move(s.cursor_y, s.cursor_x);
      writer_.CursorMovedTo(s.cursor_y, s.cursor_x);
      // A cursor of more than half the cell is a block.
      bool block = last - first >= 7;
      int shape = block ? 1 : 0;
      if (shape != cursor_block_) {
        *out += block ? description_.block_cursor : description_.underline_cursor;
        cursor_block_ = shape;
      }
    }
    if (int(visible) != cursor_visible_) {
      *out += visible ? description_.show_cursor : description_.hide_cursor;
      cursor_visible_ = visible;
    }
  }

  void DrawPicture(std::string* out) {
    const GraphicsSurface& g = TheMachine().graphics;
    if (cursor_visible_ != 0) {
      *out += description_.hide_cursor;
      cursor_visible_ = 0;
    }
    int cell_w = size_.columns > 0 ? size_.width_px / size_.columns : 0;
    int cell_h = size_.rows > 0 ? size_.height_px / size_.rows : 0;
    terminal::Placement p =
        picture_.Fit(g.width, g.height, size_.columns, size_.rows, cell_w, cell_h);
    uint64_t hash = FrameHash(g);
    if (hash == picture_hash_ && p == placement_) return;
    if (!(p == placement_)) {
      // A new place: what was around the old one goes.
      if (picture_hash_ != 0) *out += description_.caps.reset + description_.clear;
      shown_ = terminal::CellGrid();
      writer_.Forget();
      placement_ = p;
    }
    picture_hash_ = hash;
    if (picture_.mode() == terminal::PictureMode::kCells) {
      picture_.DrawCells(g, &wanted_);
      terminal::OverlayText(g, description_.caps.colours, &wanted_);
      *out += writer_.Update(shown_, wanted_, p.top, p.left);
    } else {
      *out += description_.caps.move(p.top, p.left);
      *out += picture_.DrawImage(g);
      writer_.Forget();
    }
  }

  terminal::Description description_;
  terminal::CellWriter writer_;
  terminal::KeyDecoder decoder_;
  terminal::Picture picture_;
  terminal::TerminalSize size_;
  terminal::CellGrid shown_, wanted_;
  terminal::Placement placement_;
  uint64_t picture_hash_ = 0;

  uint64_t last_poll_ms_ = 0, last_draw_ms_ = 0, last_byte_ms_ = 0, last_bell_ms_ = 0;
  bool busy_ = false;
  bool dirty_ = true;
  bool stopped_with_ctrl_c_ = false;
  bool mouse_decided_ = false;
  bool redraw_all_ = true;
  bool graphics_shown_ = false;
  int cursor_x_ = -1, cursor_y_ = -1;
  uint16_t cursor_shape_ = 0;
  int cursor_visible_ = -1;  // unknown
  int cursor_block_ = -1;
};

}  // namespace pc

extern "C" pc::FrontEnd* VexloOpenFrontEnd(const pc::Settings& settings, std::string* why_not) {
  pc::terminal::PictureMode picture_mode;
  if (settings.terminal_picture.empty()) {
    picture_mode = pc::terminal::DetectPictureMode();
  } else if (!pc::terminal::PictureModeNamed(settings.terminal_picture, &picture_mode)) {
    *why_not = "VEXLO_TERMINAL_PICTURE is \"" + settings.terminal_picture +
               "\"; it must be cells, sixels or kitty";
    return nullptr;
  }
  pc::terminal::Description description;
  if (!pc::terminal::LoadDescription(STDOUT_FILENO, &description, why_not)) return nullptr;
  auto front = std::make_unique<pc::TerminalFrontEnd>(std::move(description), picture_mode);
  if (!front->Open(why_not)) return nullptr;
  return front.release();
}
