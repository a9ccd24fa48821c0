/*
 * Turns a number into one complete DWG file in memory, plus the job number and archive path that
 * go with it. The number seeds a private generator, and its successive draws choose the release,
 * layers, sizes, words and positions. The drawing goes through one DwgWriter: layers first, then
 * the blocks, then the entities that refer to both by index. The job number printed in the title
 * block comes from the same function callers use, so the two agree.
 */
#include "tools/lib/archive_drawing.h"

#include <cstdio>

#include "tools/lib/dwg_writer.h"

namespace vexlo_tools {
namespace {

// A small generator of its own, so that drawing n never depends on the
// library's random numbers.
struct Numbers {
  uint64_t state;
  explicit Numbers(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    // The step wraps modulo 2^64; the shift by 33 keeps the top 31 bits, since the low bits of
    // such a generator repeat after short periods.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  // Gives 0 to n - 1; n must be above 0, as the remainder divides by it.
  int Below(int n) { return int(Next() % uint32_t(n)); }
};

const char* const kRooms[] = {"KITCHEN",  "LIVING ROOM", "BEDROOM", "BATH",    "HALL",
                              "STUDY",    "GARAGE",      "LAUNDRY", "DINING",  "PANTRY",
                              "WORKSHOP", "OFFICE",      "STORE",   "PLANT",   "LOBBY",
                              "CORRIDOR", "STAIR",       "BALCONY", "TERRACE", "CELLAR"};
const char* const kSheets[] = {"GROUND FLOOR PLAN", "FIRST FLOOR PLAN", "SECTION A-A",
                               "NORTH ELEVATION",   "SOUTH ELEVATION",  "ROOF PLAN",
                               "SITE PLAN",         "FOUNDATIONS",      "DRAINAGE LAYOUT",
                               "ELECTRICAL LAYOUT", "DETAIL OF EAVES",  "STAIR DETAIL"};
const char* const kNotes[] = {"ALL DIMENSIONS IN MILLIMETRES",
                              "CHECK ON SITE",
                              "DO NOT SCALE",
                              "SEE STRUCTURAL DRAWINGS",
                              "CONCRETE C25",
                              "TIMBER TREATED",
                              "FALL 1:40 TO GULLY",
                              "FIRE DOOR FD30"};
const char* const kPlaces[] = {"HOUSE AT THE LAKE", "MILL COTTAGE", "SCHOOL EXTENSION",
                               "VILLAGE HALL",      "FARM BARN",    "HARBOUR OFFICES",
                               "STATION ROAD",      "HILL HOUSE"};
const char* const kLayers[] = {"WALLS", "DOORS", "WINDOWS", "TEXT", "FURNITURE",
                               "ELEC",  "PLUMB", "GRID",    "DIMS", "NOTES"};
const char* const kVersions[] = {"AC1009", "AC1009", "AC1006", "AC1004", "AC1003"};

// N comes from the array, so the index stays in range when a list grows, but a new length changes
// which words existing numbers pick.
template <size_t N>
const char* Pick(Numbers& r, const char* const (&words)[N]) {
  return words[r.Below(int(N))];
}

}  // namespace

std::string ArchiveJobNumber(uint64_t n) {
  char s[24];
  std::snprintf(s, sizeof s, "J%06llu", static_cast<unsigned long long>(n));
  return s;
}

// Drawing 1234567 gives P0123/S0045/D1234567.DWG: 1234567 / 10000 is 123, and 12345 % 100 is 45.
// The widths are minimums, so larger numbers lengthen the names instead of being cut.
std::string ArchivePath(uint64_t n) {
  char s[64];
  std::snprintf(s, sizeof s, "P%04llu/S%04llu/D%07llu.DWG",
                static_cast<unsigned long long>(n / 10000),
                static_cast<unsigned long long>(n / 100 % 100), static_cast<unsigned long long>(n));
  return s;
}

// Each draw advances the shared state, so adding, removing or moving one changes everything drawn
// after it.
std::vector<uint8_t> BuildArchiveDrawing(uint64_t n) {
  Numbers r(n);
  DwgWriter w(kVersions[r.Below(5)]);
  const int16_t text = w.AddLayer("TEXT", 2);
  const int16_t title = w.AddLayer("TITLE", 4);
  std::vector<int16_t> layers;
  for (int i = 0, count = 2 + r.Below(5); i < count; ++i) {
    const char* name = Pick(r, kLayers);
    bool known = false;
    for (const DwgLayer& l : w.Layers()) known = known || l.name == name;
    // A repeated name is skipped, which includes the TEXT layer made above. The comparison becomes
    // flag 1, so about one new layer in eight is frozen.
    if (!known) layers.push_back(w.AddLayer(name, int16_t(1 + r.Below(7)), r.Below(8) == 0));
  }
  // Happens when every pick was TEXT; the code below needs at least one entry for layers[0] and
  // for Below.
  if (layers.empty()) layers.push_back(text);

  const int door = w.BeginBlock("DOOR", {0, 0});
  w.Line({0, 0}, {0.9, 0});
  w.Arc({0, 0}, 0.9, 0.0, 1.5707963);
  w.EndBlock();
  const int window = w.BeginBlock("WINDOW", {0, 0});
  w.Line({0, 0}, {1.2, 0});
  w.Line({0, 0.1}, {1.2, 0.1});
  w.EndBlock();
  const int block = w.BeginBlock("TITLEBLK", {0, 0});
  w.Line({0, 0}, {6, 0});
  w.Line({6, 0}, {6, 2});
  w.Text({0.1, 1.6}, 0.15, "PROJECT");
  w.AttributeDefinition({0.1, 1.0}, 0.3, "", "Project?", "PROJECT");
  w.AttributeDefinition({0.1, 0.5}, 0.3, "", "Sheet?", "SHEET");
  w.AttributeDefinition({0.1, 0.1}, 0.2, "", "Job number?", "JOB");
  w.EndBlock();

  // Whole numbers, 10 to 39 by 8 to 27, so the ranges reduced by 2 below stay positive.
  const double width = 10 + r.Below(30), height = 8 + r.Below(20);
  const int16_t walls = layers[0];
  w.Line({0, 0}, {width, 0}, {.layer = walls});
  w.Line({width, 0}, {width, height}, {.layer = walls});
  w.Line({width, height}, {0, height}, {.layer = walls});
  w.Line({0, height}, {0, 0}, {.layer = walls});
  for (int i = 0, count = 1 + r.Below(6); i < count; ++i) {
    const int16_t layer = layers[size_t(r.Below(int(layers.size())))];
    // With width 10, x runs from 1 to 8, so a 1.2 wide window ends by 9.2, inside the wall.
    w.Insert(r.Below(2) ? door : window, {1.0 + r.Below(int(width) - 2), 0.0}, {.layer = layer});
  }
  for (int i = 0, count = 1 + r.Below(6); i < count; ++i) {
    w.Text({1.0 + r.Below(int(width) - 2), 1.0 + r.Below(int(height) - 2)}, 0.3, Pick(r, kRooms),
           {.layer = text});
  }
  if (r.Below(2) == 0) {
    const int16_t layer = layers[size_t(r.Below(int(layers.size())))];
    w.Text({0.5, height + 0.5}, 0.2, Pick(r, kNotes), {.layer = layer});
  }
  // Kept because the caption and the SHEET attribute must show the same words.
  const std::string sheet = Pick(r, kSheets);
  w.Text({width / 2 - 2, -1.0}, 0.4, sheet, {.layer = text});
  // The block is 6 wide, so its right edge meets the right wall. Attribute positions are in
  // drawing coordinates: the insertion point plus the offset in the definition, as -3.0 + 1.0 =
  // -2.0 for PROJECT.
  w.Insert(
      block, {width - 6, -3.0}, {.layer = title},
      {.attributes = {
           {.at = {width - 5.9, -2.0}, .height = 0.3, .value = Pick(r, kPlaces), .tag = "PROJECT"},
           {.at = {width - 5.9, -2.5}, .height = 0.3, .value = sheet, .tag = "SHEET"},
           {.at = {width - 5.9, -2.9},
            .height = 0.2,
            .value = ArchiveJobNumber(n),
            .tag = "JOB"}}});
  w.SetExtents({0, -3, 0}, {width, height + 1, 0});
  // The view reaches from y = -3, the foot of the title block, to height + 3, and the aspect makes
  // it exactly as wide as the plan.
  w.SetView(width / 2, height / 2, height + 6, width / (height + 6));
  return w.Build();
}

}  // namespace vexlo_tools
