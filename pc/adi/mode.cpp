// The screen mode of VEXLO_ADI_MODE and where the graphics area lies in it.
#include <cctype>
#include <cstdlib>

#include "pc/adi/adi.h"

namespace pc::adi {
namespace {

constexpr int kMinWidth = 320, kMaxWidth = 4096;
constexpr int kMinHeight = 200, kMaxHeight = 4096;
constexpr int kMinCell = 4, kMaxCell = 64;
// Enough cells for the menu bar with its status text, and a graphics area
// left over below it when the prompt rows are cut off.
constexpr int kMinColumns = 40, kMinRows = 12;
constexpr int kMaxPixelShape = 1000;

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "AxB" with two decimal numbers of at most five digits each.
bool ParsePair(const std::string& text, int* a, int* b) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  // Five digits at most keep the value within 99999, so atoi cannot overflow; a sign, an inner
  // blank or a second "x" fails the digit test.
  auto number = [](const std::string& digits, int* value) {
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *value = std::atoi(digits.c_str());
    return true;
  };
  return number(Trimmed(text.substr(0, x)), a) && number(Trimmed(text.substr(x + 1)), b);
}

}  // namespace

bool ParseMode(const std::string& text, Mode* mode, std::string* error) {
  std::vector<std::string> parts;
  std::string rest = Trimmed(text);
  // Each round moves the text before the next colon into parts. A trailing colon leaves an empty
  // last part, which ParsePair refuses.
  for (size_t colon = rest.find(':'); colon != std::string::npos; colon = rest.find(':')) {
    parts.push_back(rest.substr(0, colon));
    rest = rest.substr(colon + 1);
  }
  parts.push_back(rest);
  size_t count = parts.size();
  // Parsed into a local copy, so parts left out keep the defaults of Mode and the caller's mode
  // stays untouched on failure.
  Mode m;
  if (count > 3 || !ParsePair(parts[0], &m.width, &m.height) ||
      (count > 1 && !ParsePair(parts[1], &m.cell_width, &m.cell_height)) ||
      (count > 2 && !ParsePair(parts[2], &m.pixel_width, &m.pixel_height))) {
    *error = "not of the form WIDTHxHEIGHT or WIDTHxHEIGHT:CELLWIDTHxCELLHEIGHT";
    return false;
  }
  if (m.width < kMinWidth || m.width > kMaxWidth || m.height < kMinHeight ||
      m.height > kMaxHeight) {
    *error = "the screen must be from 320x200 to 4096x4096 dots";
    return false;
  }
  // Must come before the cell count below, which divides by these sizes: a cell of 0 is refused
  // here.
  if (m.cell_width < kMinCell || m.cell_width > kMaxCell || m.cell_height < kMinCell ||
      m.cell_height > kMaxCell) {
    *error = "a character cell must be from 4x4 to 64x64 dots";
    return false;
  }
  // Whole cells count: 320x200 with 8x16 cells gives 40 columns and 12 rows, which just passes.
  if (m.width / m.cell_width < kMinColumns || m.height / m.cell_height < kMinRows) {
    *error = "the screen must hold at least 40 x 12 character cells";
    return false;
  }
  if (m.pixel_width < 1 || m.pixel_width > kMaxPixelShape || m.pixel_height < 1 ||
      m.pixel_height > kMaxPixelShape) {
    *error = "the dot shape must be from 1x1 to 1000x1000";
    return false;
  }
  *mode = m;
  return true;
}

// Expects a mode whose cell sizes are not zero. For 1024x768 with 8x16 cells and no flags in
// pconfig: 128 columns, 48 rows, top 16, pixdots 1023 and piydots 751.
Layout LayoutFor(const Mode& mode, uint16_t pconfig) {
  Layout l;
  l.columns = mode.width / mode.cell_width;
  l.rows = mode.height / mode.cell_height;
  l.top = mode.cell_height;
  l.pixdots = (pconfig & kConfigScreenMenu) != 0
                  ? (l.columns - kScreenMenuColumns) * mode.cell_width - 1
                  : mode.width - 1;
  // The prompt area is cut off in whole rows counted from the top, so dots below the last full row
  // go with it; without the flag they belong to the graphics area.
  int bottom = (pconfig & kConfigPromptArea) != 0 ? (l.rows - kPromptRows) * mode.cell_height - 1
                                                  : mode.height - 1;
  // The highest y within the graphics area, not its height: the packet handler adds top to get the
  // bottom screen row.
  l.piydots = bottom - l.top;
  return l;
}

}  // namespace pc::adi
