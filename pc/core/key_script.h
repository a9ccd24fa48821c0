// The headless key script (VEXLO_KEYS, or the file VEXLO_KEYS_FILE names) as
// the items the headless front end hands over one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/boundary.h"

namespace pc {

struct ScriptItem {
  enum Kind { kKey, kBreak, kMove, kMoveTo, kButton, kWheel, kShot, kWait } kind = kKey;
  uint16_t key = 0;  // kKey: the BIOS key word
  int a = 0, b = 0;  // kMove, kMoveTo: the pair; kButton: the button in a; kWheel: +1 up, -1 down
  bool down = false;
  bool click = false;
  std::string name;  // kShot: a file name inside the capture folder
};

// Parses a script. In a file (`file` names it) a line break is not a key
// and a line starting with "#" is a comment; in VEXLO_KEYS (`file` empty) a
// line break types Enter like any other character. An unknown item, an
// unclosed "{" or a shot name that would leave the capture folder is an
// error: false, with its position in `error`.
bool ParseKeyScript(const std::string& script, const std::string& file,
                    std::vector<ScriptItem>* items, std::string* error);

}  // namespace pc
