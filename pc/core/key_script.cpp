/*
 * Turns script text into a list of ScriptItem records in one pass over its characters. A plain
 * character becomes a key press through the keymap, while text in braces is cut out and handed to
 * ParseItem, which picks the kind of item and fills in its fields. The first bad item stops the
 * parse, and its position is worked out from its offset in the script.
 */
#include "pc/core/key_script.h"

#include <cstdio>

#include "pc/core/keymap.h"

namespace pc {
namespace {

// The numbers agree with the bit positions in PointerState::buttons.
bool ParseButton(const std::string& word, int* button) {
  if (word == "left")
    *button = 0;
  else if (word == "right")
    *button = 1;
  else if (word == "middle")
    *button = 2;
  else
    return false;
  return true;
}

bool ParsePair(const std::string& text, int* a, int* b) {
  // Blanks before the comma or either number are accepted. On failure *a may already have been
  // written.
  return std::sscanf(text.c_str(), "%d ,%d", a, b) == 2 ||
         std::sscanf(text.c_str(), "%d,%d", a, b) == 2;
}

// A capture is written as NAME.txt or NAME.png in the capture folder, so
// NAME is one file name: no folder part, no way up.
bool ShotNameStaysInside(const std::string& name) {
  // The explicit length 3 keeps the NUL in the set; without it the string would end before that
  // character.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The item of "{body}"; false when it is none.
bool ParseItem(const std::string& body, ScriptItem* item, std::string* why) {
  std::string word = body.substr(0, body.find(' '));
  // Exactly one space is skipped: "mouse 5,-3" gives "mouse" and "5,-3".
  std::string rest = body.size() > word.size() ? body.substr(word.size() + 1) : "";
  int button = 0;
  if (body == "Break") {
    item->kind = ScriptItem::kBreak;
  } else if (word == "mouse" || word == "mouseto") {
    item->kind = word == "mouse" ? ScriptItem::kMove : ScriptItem::kMoveTo;
    return ParsePair(rest, &item->a, &item->b);
  } else if ((word == "down" || word == "up" || word == "click") && ParseButton(rest, &button)) {
    item->kind = ScriptItem::kButton;
    item->a = button;
    item->down = word == "down";
    item->click = word == "click";
  } else if (word == "wheel" && (rest == "up" || rest == "down")) {
    item->kind = ScriptItem::kWheel;
    item->a = rest == "up" ? 1 : -1;
  } else if (word == "shot") {
    item->kind = ScriptItem::kShot;
    item->name = rest;
    if (!ShotNameStaysInside(rest)) {
      *why = "names no file inside the capture folder (a name without \"/\", not \"..\")";
      return false;
    }
  } else if (body == "wait") {
    item->kind = ScriptItem::kWait;
  } else {
    // Forms that matched nothing above also land here, such as "down" without a button, and fail
    // unless the keymap knows the whole body as a name.
    item->kind = ScriptItem::kKey;
    item->key = KeyWordForName(body);
    return item->key != 0;
  }
  return true;
}

}  // namespace

bool ParseKeyScript(const std::string& script, const std::string& file,
                    std::vector<ScriptItem>* items, std::string* error) {
  const bool from_file = !file.empty();
  auto where = [&](size_t at) {
    if (!from_file) return "VEXLO_KEYS, character " + std::to_string(at + 1);
    size_t line_start = script.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = at == 0 || line_start == std::string::npos ? 0 : line_start + 1;
    size_t line = 1;
    for (size_t i = 0; i < line_start; ++i) line += script[i] == '\n';
    return file + ", line " + std::to_string(line) + ", column " +
           std::to_string(at - line_start + 1);
  };
  // After an error the list holds the items that came before it.
  items->clear();
  // Where the line of `i` ends, found once a line rather than once an item.
  size_t line_end = from_file ? 0 : std::string::npos;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (from_file) {
      if (c == '\n' || c == '\r') continue;
      bool line_start = i == 0 || script[i - 1] == '\n';
      if (line_start && c == '#') {
        size_t end = script.find('\n', i);
        i = end == std::string::npos ? script.size() : end;
        continue;
      }
    }
    if (c == '{') {
      // In a file an item ends on its own line.
      size_t close = script.find('}', i + 1);
      // For VEXLO_KEYS the end stays npos, so there an item may span line breaks.
      if (line_end <= i) line_end = script.find_first_of("\r\n", i + 1);
      if (close == std::string::npos || close > line_end) {
        *error = where(i) + ": \"{\" has no closing \"}\"";
        return false;
      }
      std::string body = script.substr(i + 1, close - i - 1);
      ScriptItem item;
      std::string why = "is not an item";
      if (!ParseItem(body, &item, &why)) {
        *error = where(i) + ": \"{" + body + "}\" " + why;
        return false;
      }
      items->push_back(item);
      // The loop's increment then steps past the brace.
      i = close;
      continue;
    }
    ScriptItem item;
    item.key = KeyWordForChar(c);
    // A character that no key types is dropped without an error.
    if (item.key != 0) items->push_back(item);
  }
  return true;
}

}  // namespace pc
