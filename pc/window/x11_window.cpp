#include "pc/window/x11_window.h"

#ifdef VEXLO_HAVE_X11
// The X headers come last: their macros (None, Bool, Status...) clash with
// everything else.
#include <SDL_syswm.h>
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

}  // namespace pc::window

#else

namespace pc::window {

void WatchX11Window(SDL_Window*) {}
void NoteSystemEvent(const SDL_Event&) {}
bool X11WindowGone() {
  return false;
}

}  // namespace pc::window

#endif
