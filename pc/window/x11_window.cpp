#include "pc/window/x11_window.h"

#ifdef VEXLO_HAVE_X11
// The X headers come last: their macros (None, Bool, Status...) clash with
// everything else.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace pc::window {
namespace {

// The handler is the process's: one window, one connection.
struct Watch {
  SDL_Window* sdl_window = nullptr;
  Window window = 0;
  bool gone = false;
  XErrorHandler previous = nullptr;
};

Watch& State() {
  static Watch watch;
  return watch;
}

// Requests on the window after it went (SDL goes on drawing into it and
// asking about it) fail; they are no fault of the program.
int OnXError(Display* display, XErrorEvent* error) {
  Watch& w = State();
  if (w.gone || error->resourceid == w.window) {
    w.gone = true;
    return 0;
  }
  return w.previous != nullptr ? w.previous(display, error) : 0;
}

// The connection to the X server is lost (the server ended, the session
// went): Xlib ends the process when this returns. The window went with the
// display, so the way out must not ask the server about it again: torn down
// over the dead connection, SDL would wait for an answer forever.
int OnXIOError(Display*) {
  State().gone = true;
  std::fputs("vexlo: the connection to the display was lost; ending\n", stderr);
  return 0;
}

// The X window SDL has under `window` now; 0 when it is none.
Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
  Window x_window = XWindowOf(window);
  if (x_window == 0) return;
  Watch& w = State();
  w.sdl_window = window;
  w.window = x_window;
  w.gone = false;
  w.previous = XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteSystemEvent(const SDL_Event& event) {
  Watch& w = State();
  if (event.type != SDL_SYSWMEVENT || w.window == 0 || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
      message.msg.x11.event.xdestroywindow.window == w.window) {
    // SDL itself makes the window anew at times (for another renderer):
    // then it has another X window, and that one is watched.
    Window now = XWindowOf(w.sdl_window);
    if (now != 0 && now != w.window) {
      w.window = now;
    } else {
      w.gone = true;
    }
  }
}

bool X11WindowGone() {
  return State().gone;
}

void SetX11Title(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (State().gone || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  Window x_window = info.info.x11.window;
  auto bytes = [](const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
  };
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, x_window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, bytes(title), int(title.size()));
  // WM_NAME is Latin-1, for window managers of the older kind: what it
  // cannot hold shows as "?".
  std::string latin1;
  for (size_t i = 0; i < title.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    if (c < 0x80) {
      latin1 += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < title.size()) {
      latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(title[++i]) & 0x3F));
    } else if (c >= 0xC0) {
      latin1 += '?';
    }
  }
  XChangeProperty(display, x_window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes(latin1),
                  int(latin1.size()));
  XFlush(display);
}

}  // namespace pc::window

#else

namespace pc::window {

void WatchX11Window(SDL_Window*) {}
void NoteSystemEvent(const SDL_Event&) {}
bool X11WindowGone() {
  return false;
}
void SetX11Title(SDL_Window*, const std::string&) {}

}  // namespace pc::window

#endif
