// The window's X11 side: another program may destroy the window outright
// (rather than ask it to close, as a window manager's close button does).
// SDL reports nothing of that, and the X errors its next requests on the
// window get would end the process; the window front end takes it as the
// PC switched off instead. Without X11 (Wayland) nothing is watched.
#pragma once

#include <SDL.h>

#include <string>

#include "pc/boundary.h"

namespace pc::window {

// Starts watching the X window under `window`, when it is one.
void WatchX11Window(SDL_Window* window);
// Takes an SDL_SYSWMEVENT in.
void NoteSystemEvent(const SDL_Event& event);
// True once the watched window is gone.
bool X11WindowGone();
// Sets the title of the X window under `window` from UTF-8: SDL converts it
// through the C library's locale, which the programs leave at "C", and so
// drops or mangles every character beyond ASCII.
void SetX11Title(SDL_Window* window, const std::string& title);

}  // namespace pc::window
