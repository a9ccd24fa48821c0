// The terminal taken over for the PC and given back on every way out: the
// normal end, exit(), a signal that ends the process, a crash. While it is
// taken, standard error is kept aside and shown once the terminal is back.
#pragma once

#include <string>

#include "pc/boundary.h"

namespace pc::terminal {

// Puts the terminal (standard input and output) in raw mode and sends
// `enter`; `leave` is sent when it is given back. False with a message
// when standard input or output is no terminal.
bool TakeTerminal(const std::string& enter, const std::string& leave, std::string* error);
// Sends `also_enter` now and from then on with `enter`; `also_leave` goes
// before `leave`.
void AddSequences(const std::string& also_enter, const std::string& also_leave);
// Gives the terminal back (again: nothing happens).
void GiveTerminalBack();
bool TerminalTaken();

// The terminal's size in cells and pixels (pixels 0 when it does not say).
struct TerminalSize {
  int columns = 0, rows = 0, width_px = 0, height_px = 0;
};
TerminalSize CurrentSize();

// A descriptor that becomes readable when the terminal was resized or
// continued after a stop; Resized() reads and clears the news.
int WakeDescriptor();
bool Resized();

// Writes all the bytes to standard output.
void WriteOut(const std::string& bytes);

}  // namespace pc::terminal
