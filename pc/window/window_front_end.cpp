// The window front end: the PC screen in an SDL window, the host's keyboard
// and mouse as the PC's. Everything runs on the program's thread: the
// machine calls Pump at its safe points and Idle when the program waits.
#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "pc/core/front_end_module.h"
#include "pc/core/machine.h"
#include "pc/core/pointer.h"
#include "pc/core/regs.h"
#include "pc/window/keyboard.h"
#include "pc/window/letterbox.h"
#include "pc/window/render.h"
#include "pc/window/x11_window.h"

namespace pc {
namespace {

// A sound server's socket or a sound card's playback device: what any of
// SDL's audio drivers could play on.
bool SoundDeviceLikely() {
  if (std::getenv("PULSE_SERVER") != nullptr || std::getenv("SDL_AUDIODRIVER") != nullptr)
    return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      if (access((std::string(run) + socket).c_str(), F_OK) == 0) return true;
    }
  }
  for (int card = 0; card < 8; ++card) {
    const std::string pcm = "/dev/snd/pcmC" + std::to_string(card) + "D0p";
    if (access(pcm.c_str(), F_OK) == 0) return true;
  }
  return false;
}

using window::KeyAction;
using window::Rect;

// Asking the host for events costs a round trip to the display server, so
// it is done at most this often; the clock is read at every
// kPumpsPerClock-th safe point, which is when the machine pumps.
constexpr uint64_t kPollIntervalMs = 2;
constexpr uint32_t kPumpsPerClock = 16;
// While the program works, frames are spaced by this many times what the
// last one cost.
constexpr double kWorkingFramesShare = 9.0;
// The longest Idle waits for a host event before it lets the program look
// again.
constexpr uint64_t kIdleWaitMs = 10;
// The VGA blinks the cursor every 8 frames of 70 Hz and blinking
// characters every 16.
constexpr uint64_t kCursorPhaseMs = 114;
constexpr uint64_t kTextBlinkPhaseMs = 229;
// Graphics modes larger than this are not shown (no texture would take
// them).
constexpr int kLargestPicture = 4096;

constexpr int kBeepRate = 22050;
constexpr int kBeepHz = 150;
constexpr int kBeepSamples = kBeepRate / 10;
constexpr int16_t kBeepLevel = 4000;

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// SDL's video drivers that show a window on a screen. The others (offscreen,
// dummy, evdev) draw nowhere: a program waiting for a key there would wait
// for ever.
bool ShowsOnScreen(const char* driver) {
  return driver != nullptr &&
         (SDL_strcasecmp(driver, "x11") == 0 || SDL_strcasecmp(driver, "wayland") == 0 ||
          SDL_strcasecmp(driver, "kmsdrm") == 0);
}

// Starts SDL's video with `driver`, or with the user's SDL_VIDEODRIVER when
// null; true only when the driver started shows on a screen. The display
// libraries write their own complaints to standard error ("Authorization
// required..."); a failed start gives them in `said` instead, so that the
// fallback stays one line.
bool StartDriver(const char* driver, std::string* said) {
  if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  std::fflush(stderr);
  int saved = dup(2);
  int caught[2] = {-1, -1};
  bool catching = saved >= 0 && pipe2(caught, O_NONBLOCK | O_CLOEXEC) == 0;
  if (catching) {
    dup2(caught[1], 2);
    close(caught[1]);
  }
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* name = started ? SDL_GetCurrentVideoDriver() : nullptr;
  bool shown =
      started && ShowsOnScreen(name) && (driver == nullptr || SDL_strcasecmp(name, driver) == 0);
  if (started && !shown) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::string text;
  if (catching) {
    std::fflush(stderr);
    dup2(saved, 2);
    char buffer[512];
    for (ssize_t n; (n = read(caught[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, size_t(n));
    close(caught[0]);
  }
  if (saved >= 0) close(saved);
  if (shown) {
    // Said on the way to a window: the user sees it as before.
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
    return true;
  }
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  *said = text;
  return false;
}

// " (what the library said)", or "".
std::string Said(const std::string& said) {
  return said.empty() ? std::string() : " (" + said + ")";
}

// A Wayland display names a socket; without it the library would only say
// so on standard error.
bool WaylandSocketExists(const char* display, std::string* why_not) {
  std::string socket = display;
  if (socket[0] != '/') {
    const char* runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime == nullptr) {
      *why_not = "WAYLAND_DISPLAY=" + socket + " but XDG_RUNTIME_DIR is not set";
      return false;
    }
    socket = std::string(runtime) + "/" + socket;
  }
  if (access(socket.c_str(), F_OK) != 0) {
    *why_not = "no Wayland compositor at " + socket;
    return false;
  }
  return true;
}

// Starts SDL's video on the display the environment names, with that
// display's own driver: left to itself SDL falls back to a driver with no
// screen when the display does not answer. A driver the user chose with
// SDL_VIDEODRIVER is used as it is, if it shows on a screen.
bool StartVideo(std::string* why_not) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  std::string said;
  if (const char* chosen = Variable("SDL_VIDEODRIVER")) {
    if (StartDriver(nullptr, &said)) return true;
    *why_not = std::string("SDL_VIDEODRIVER=") + chosen +
               (ShowsOnScreen(chosen) ? std::string(": ") + SDL_GetError() + Said(said)
                                      : std::string(" shows nothing on a screen"));
    return false;
  }
  const char* x_display = Variable("DISPLAY");
  const char* wayland_display = Variable("WAYLAND_DISPLAY");
  if (x_display == nullptr && wayland_display == nullptr) {
    *why_not = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
    return false;
  }
  std::string reasons;
  if (x_display != nullptr) {
    if (StartDriver("x11", &said)) return true;
    reasons = std::string("cannot connect to the X server at DISPLAY=") + x_display + Said(said);
  }
  if (wayland_display != nullptr) {
    std::string why;
    if (WaylandSocketExists(wayland_display, &why)) {
      if (StartDriver("wayland", &said)) return true;
      why = std::string("the Wayland compositor at WAYLAND_DISPLAY=") + wayland_display +
            " refuses: " + SDL_GetError() + Said(said);
    }
    reasons += (reasons.empty() ? "" : ", ") + why;
  }
  *why_not = reasons;
  return false;
}

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd() : FrontEnd(kPumpsPerClock) {}
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  ~WindowFrontEnd() override {
    // A window another program destroyed is left to go with the process:
    // tearing it down would only ask the X server about it again.
    if (window::X11WindowGone()) return;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Open(const Settings& settings, std::string* error) {
    if (!StartVideo(error)) return false;
    // Twice the text screen's size when the desktop has room for it.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * window::kTextPictureWidth &&
        usable.h >= 2 * window::kTextPictureHeight + 64) {
      scale = 2;
    }
    window_ =
        SDL_CreateWindow("Vexlo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         window::kTextPictureWidth * scale, window::kTextPictureHeight * scale,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      *error = SDL_GetError();
      return false;
    }
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) {
      *error = "the window is not shown";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, window::kTextPictureWidth / 2,
                             window::kTextPictureHeight / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      *error = SDL_GetError();
      return false;
    }
    // After the renderer, which may have made the window anew.
    window::WatchX11Window(window_);
    SDL_RendererInfo info;
    bool vsync =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    frame_interval_ms_ = FrameInterval(vsync);
    SDL_StartTextInput();
    shot_path_ = settings.window_shot;
    return true;
  }

  void Pump() override {
    if (busy_) return;
    uint64_t now = SDL_GetTicks64();
    if (now - last_poll_ms_ < kPollIntervalMs) return;
    Busy busy(busy_);
    last_poll_ms_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (window::X11WindowGone()) switched_off_ = true;
    if (switched_off_ && !end_thrown_) {
      // Once: the files are closed through Pump as well while the program
      // unwinds.
      end_thrown_ = true;
      throw ProgramEnd{0};
    }
    DrawIfDue(SDL_GetTicks64(), true);
  }

  // Idle may run inside Pump (a Ctrl-Break or mouse event routine that
  // waits for a key): it takes the events itself, so that wait can end.
  void Idle() override {
    // A waiting program is never left running after the window closed.
    if (switched_off_) throw ProgramEnd{0};
    buttons_.Idle();
    uint64_t now = SDL_GetTicks64();
    DrawIfDue(now, false);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(WaitTime(now)))) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
    last_poll_ms_ = SDL_GetTicks64();
    if (window::X11WindowGone()) switched_off_ = true;
    if (switched_off_) {
      end_thrown_ = true;
      throw ProgramEnd{0};
    }
    DrawIfDue(last_poll_ms_, false);
  }

  void SetTitle(const std::string& title) override {
    if (window_ == nullptr) return;
    SDL_SetWindowTitle(window_, title.c_str());
    window::SetX11Title(window_, title);
  }

  void Beep() override {
    if (!audio_tried_) {
      audio_tried_ = true;
      OpenAudio();
    }
    if (audio_ == 0) {
      if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
      }
      return;
    }
    // One tone at a time: a burst of refused keys must not queue seconds of
    // beeping.
    if (SDL_GetQueuedAudioSize(audio_) > 0) return;
    SDL_QueueAudio(audio_, beep_.data(), Uint32(beep_.size() * sizeof(int16_t)));
  }

  void Finish() override {
    if (!shot_path_.empty() && !window::X11WindowGone()) WriteShot();
    // Whether the program ended by itself or the window was closed, what DOS
    // would leave on the text screen stays where the user sees it.
    std::string text = window::ScreenTextForHost(TheMachine().screen);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  struct Busy {
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    bool& flag_;
  };

  // With vsync a present waits for the display's next frame; presenting a
  // little before a whole number of frames has passed keeps that wait short
  // while the program draws.
  uint64_t FrameInterval(bool vsync) const {
    if (!vsync) return 16;
    SDL_DisplayMode mode;
    int index = SDL_GetWindowDisplayIndex(window_);
    int refresh_hz =
        index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
    if (refresh_hz <= 0) refresh_hz = 60;
    double frame_ms = 1000.0 / refresh_hz;
    double frames = std::max(1.0, std::round(16.7 / frame_ms));
    return uint64_t(std::max(1.0, frames * frame_ms - 1.0));
  }

  bool GraphicsShown() const {
    const Machine& m = TheMachine();
    const GraphicsSurface& g = m.graphics;
    return m.graphics_mode && g.pixels != nullptr && g.palette != nullptr && g.width > 0 &&
           g.height > 0 && g.width <= kLargestPicture && g.height <= kLargestPicture;
  }

  void UpdateLetterbox() {
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    if (SDL_GetRendererOutputSize(renderer_, &pixels_w, &pixels_h) != 0) {
      pixels_w = points_w;
      pixels_h = points_h;
    }
    letterbox_.SetWindow(points_w, points_h, pixels_w, pixels_h);
    int screen_w = 0, screen_h = 0;
    ScreenPixels(&screen_w, &screen_h);
    if (GraphicsShown()) {
      letterbox_.SetPicture(TheMachine().graphics.width, TheMachine().graphics.height, screen_w,
                            screen_h);
    } else {
      letterbox_.SetPicture(window::kTextPictureWidth, window::kTextPictureHeight, screen_w,
                            screen_h);
    }
  }

  static bool CursorShown() {
    int first = 0, last = 0;
    return window::CursorLines(TheMachine().screen.cursor_shape, &first, &last);
  }

  static bool AnyCellBlinks() {
    for (const auto& row : TheMachine().screen.cells) {
      for (uint16_t cell : row) {
        if (cell & 0x8000) return true;
      }
    }
    return false;
  }

  uint64_t WaitTime(uint64_t now) const {
    uint64_t wait = kIdleWaitMs;
    if (!GraphicsShown()) wait = std::min(wait, kCursorPhaseMs - now % kCursorPhaseMs);
    const uint64_t due = last_frame_ms_ + frame_interval_ms_;
    if (dirty_) wait = std::min(wait, due > now ? due - now : 0);
    return wait;
  }

  // A working program (Pump) sees its frames at most as often as their cost
  // allows; a waiting one (Idle) at the display's rate.
  void DrawIfDue(uint64_t now, bool working) {
    if (window::X11WindowGone()) return;
    if (TheMachine().TakeScreenChange()) dirty_ = true;
    if (!GraphicsShown()) {
      bool cursor_phase = (now / kCursorPhaseMs) % 2 == 0;
      bool blink_phase = (now / kTextBlinkPhaseMs) % 2 == 0;
      // A phase change matters only to a shown cursor or blinking cells.
      if (cursor_phase != cursor_phase_ && CursorShown()) dirty_ = true;
      if (blink_phase != blink_phase_ && AnyCellBlinks()) dirty_ = true;
      cursor_phase_ = cursor_phase;
      blink_phase_ = blink_phase;
    }
    if (!dirty_ || now < last_frame_ms_ + (working ? working_interval_ms_ : frame_interval_ms_)) {
      return;
    }
    dirty_ = false;
    const double cpu_before = ProcessSeconds();
    if (!Draw(cursor_phase_, blink_phase_)) return;
    SDL_RenderPresent(renderer_);
    last_frame_ms_ = SDL_GetTicks64();
    // Without a graphics card (a software renderer, a remote display) a
    // frame costs milliseconds of processor time: while the program draws,
    // showing its progress takes at most a tenth of it.
    const double cost_ms = (ProcessSeconds() - cpu_before) * 1000.0;
    working_interval_ms_ = std::max(frame_interval_ms_, uint64_t(cost_ms * kWorkingFramesShare));
  }

  // The processor time of the whole process, the renderer's threads with it.
  static double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }

  // Renders the current screen into the renderer's back buffer.
  bool Draw(bool cursor_phase, bool blink_phase) {
    bool graphics = GraphicsShown();
    const Machine& m = TheMachine();
    int w = graphics ? m.graphics.width : window::kTextPictureWidth;
    int h = graphics ? m.graphics.height : window::kTextPictureHeight;
    if (!EnsureTexture(w, h)) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    if (graphics) {
      window::DrawFramebuffer(m.graphics, static_cast<uint32_t*>(pixels), pitch / 4);
    } else {
      window::DrawTextScreen(m.screen, cursor_phase, blink_phase, static_cast<uint32_t*>(pixels),
                             pitch / 4);
    }
    SDL_UnlockTexture(texture_);
    UpdateLetterbox();
    SDL_SetTextureScaleMode(texture_,
                            letterbox_.WholeScale() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    Rect r = letterbox_.Picture();
    SDL_Rect target{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    return true;
  }

  bool EnsureTexture(int w, int h) {
    if (texture_ != nullptr && texture_w_ == w && texture_h_ == h) return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    texture_w_ = texture_ ? w : 0;
    texture_h_ = texture_ ? h : 0;
    if (texture_ == nullptr && !texture_error_shown_) {
      texture_error_shown_ = true;
      std::cerr << "vexlo: the window cannot show a " << w << " x " << h
                << " screen: " << SDL_GetError() << "\n";
    }
    return texture_ != nullptr;
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        switched_off_ = true;
        break;
      case SDL_SYSWMEVENT:
        window::NoteSystemEvent(event);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            switched_off_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseButtons();
            break;
          default:
            dirty_ = true;  // resized, exposed, restored: draw again
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The textures went with the device.
        if (event.type == SDL_RENDER_DEVICE_RESET && texture_ != nullptr) {
          SDL_DestroyTexture(texture_);
          texture_ = nullptr;
        }
        dirty_ = true;
        break;
      case SDL_KEYDOWN: {
        Uint16 mod = event.key.keysym.mod;
        window::KeyModifiers mods;
        mods.shift = (mod & KMOD_SHIFT) != 0;
        mods.ctrl = (mod & KMOD_CTRL) != 0;
        mods.alt = (mod & KMOD_LALT) != 0;
        mods.num_lock = (mod & KMOD_NUM) != 0;
        KeyAction press = keys_.Press(event.key.keysym.scancode, event.key.keysym.sym, mods);
        if (press.kind == KeyAction::kWord) TheMachine().PushKey(press.word);
        if (press.kind == KeyAction::kBreak) TheMachine().CtrlBreak();
        break;
      }
      case SDL_TEXTINPUT:
        for (uint16_t word : keys_.Text(event.text.text)) TheMachine().PushKey(word);
        break;
      case SDL_MOUSEWHEEL:
        if (TheMachine().pointer.present && event.wheel.y != 0) {
          PointerWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                       : event.wheel.y);
        }
        break;
      case SDL_MOUSEMOTION:
        MovePointer(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                     : event.button.button == SDL_BUTTON_RIGHT  ? 1
                     : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
        MovePointer(event.button.x, event.button.y);
        if (button >= 0 && TheMachine().pointer.present) {
          buttons_.Button(button, event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      }
      default:
        break;
    }
  }

  void MovePointer(int x, int y) {
    UpdateLetterbox();
    // Where the program's pointer follows the host's, the host's is hidden
    // over the picture (never held); elsewhere it shows where it is.
    const bool in_picture = letterbox_.InPicture(x, y);
    bool hide =
        GraphicsShown() && TheMachine().pointer.present && in_picture && ProgramPointerFollows();
    if (hide != host_cursor_hidden_) {
      SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
      host_cursor_hidden_ = hide;
    }
    if (!TheMachine().pointer.present) return;
    // Off the picture the program's pointer stays where the host's left it.
    if (!in_picture && ProgramPointerFollows()) {
      PointerLeft();
      return;
    }
    int screen_x = 0, screen_y = 0;
    letterbox_.WindowToScreen(x, y, &screen_x, &screen_y);
    if (screen_x == last_screen_x_ && screen_y == last_screen_y_) return;
    last_screen_x_ = screen_x;
    last_screen_y_ = screen_y;
    PointerMoveTo(screen_x, screen_y);
  }

  // A button held while the window loses the focus would stay down for
  // the program forever.
  void ReleaseButtons() {
    const PointerState& p = TheMachine().pointer;
    for (int button = 0; button < 3; ++button) {
      if (p.buttons & (1 << button)) buttons_.Button(button, false);
    }
  }

  void OpenAudio() {
    // Without a sound device the audio libraries only complain on standard
    // error (ALSA's "Unknown PCM" lines); the beep is then the terminal's bell.
    if (!SoundDeviceLikely()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kBeepRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio_ == 0) return;
    beep_.resize(kBeepSamples);
    const int half_period = kBeepRate / (2 * kBeepHz);
    for (int i = 0; i < kBeepSamples; ++i) {
      beep_[size_t(i)] = (i / half_period) % 2 == 0 ? kBeepLevel : int16_t(-kBeepLevel);
    }
    SDL_PauseAudioDevice(audio_, 0);
  }

  // The shot is read back from what the renderer draws, one sample at the
  // centre of each screen pixel, with the cursor and blinking characters
  // in their visible phase so that it does not depend on the moment.
  void WriteShot() {
    if (!Draw(true, true)) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    std::vector<uint32_t> output(size_t(w) * size_t(h));
    std::string error;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, output.data(), w * 4) !=
        0) {
      std::cerr << "vexlo: cannot read the window back: " << SDL_GetError() << "\n";
      return;
    }
    SDL_RenderPresent(renderer_);
    int picture_w = texture_w_, picture_h = texture_h_;
    std::vector<uint32_t> picture(size_t(picture_w) * size_t(picture_h));
    for (int y = 0; y < picture_h; ++y) {
      for (int x = 0; x < picture_w; ++x) {
        int ox = 0, oy = 0;
        letterbox_.PictureToOutput(x, y, &ox, &oy);
        ox = std::clamp(ox, 0, w - 1);
        oy = std::clamp(oy, 0, h - 1);
        picture[size_t(y) * size_t(picture_w) + size_t(x)] =
            output[size_t(oy) * size_t(w) + size_t(ox)];
      }
    }
    if (!window::WritePixelsPng(shot_path_, picture_w, picture_h, picture, &error)) {
      std::cerr << "vexlo: " << error << "\n";
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  bool texture_error_shown_ = false;
  window::Letterbox letterbox_;
  window::KeyTranslator keys_;

  uint64_t last_poll_ms_ = 0;
  uint64_t last_frame_ms_ = 0;
  uint64_t frame_interval_ms_ = 16;
  uint64_t working_interval_ms_ = 16;
  bool dirty_ = true;
  bool cursor_phase_ = true;
  bool blink_phase_ = true;
  bool busy_ = false;
  bool switched_off_ = false;
  bool end_thrown_ = false;

  bool host_cursor_hidden_ = false;
  ButtonHold buttons_;  // the host buttons, each press seen by the program
  int last_screen_x_ = -1, last_screen_y_ = -1;

  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;
  std::vector<int16_t> beep_;

  std::string shot_path_;
};

}  // namespace

}  // namespace pc

extern "C" pc::FrontEnd* VexloOpenFrontEnd(const pc::Settings& settings, std::string* why_not) {
  auto front = std::make_unique<pc::WindowFrontEnd>();
  if (!front->Open(settings, why_not)) return nullptr;
  return front.release();
}
