// The terminal's own description (terminfo): the sequences the front end
// sends and the keys it decodes.
#pragma once

#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/terminal/cells.h"
#include "pc/terminal/key_decoder.h"

namespace pc::terminal {

struct Description {
  std::string name;  // TERM
  Capabilities caps;
  std::vector<KeySequence> keys;
  std::string enter;                // the full screen, keypad keys
  std::string leave;                // all of it undone
  std::string mouse_on, mouse_off;  // mouse reports (empty: the terminal has none)
  std::string clear;
  std::string hide_cursor, show_cursor;
  // The cursor's shape (DECSCUSR through Ss / Se): empty when unknown.
  std::string block_cursor, underline_cursor, default_cursor;
  std::string bell;
  // Around a title: the status line, which terminals of the xterm kind use
  // for their title (tsl, fsl); empty when the terminal has none.
  std::string title_start, title_end;
  bool mouse = false;
};

// Reads the description of $TERM for the terminal on `fd`; false with a
// message when there is none or it cannot address the cursor.
bool LoadDescription(int fd, Description* description, std::string* error);

}  // namespace pc::terminal
