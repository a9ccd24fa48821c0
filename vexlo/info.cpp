// vexlo info: what a drawing's header and tables say, and what its walk
// meets; for a slide, its form and size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "vexlo/commands.h"
#include "vexlo/session.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/viewer/slide.h"

namespace vexlo {

// Prints a summary of each named drawing or slide, either as readable text or as one JSON object a
// line. RunInfo checks the arguments in one pass, then opens the files one by one in a second. For
// each it takes the header and tables, or the slide's grid, from the library's global state once
// Open has succeeded, and then draws with a routine that discards the vectors, so that the report
// carries the outcome and entity counts. The table text is built as a fragment that fits inside
// the report's own output.
const char kInfoHelp[] =
    "Usage: vexlo info [--json] FILE...\n"
    "\n"
    "Says what each drawing's header and tables hold: its version, its extents, its\n"
    "stored view (centre, height, width over height, direction), its layers with\n"
    "their colours and states (on, off, frozen), its blocks, and the entity records of\n"
    "each type that drawing it reads (inside blocks as often as they are drawn).\n"
    "For a slide: its form and the size of its pixel grid.\n"
    "\n"
    "  --json     one JSON object a file, one line each, instead of text\n"
    "  --help     this text\n"
    "\n"
    "Exit codes: 0 every file was read whole, 1 some could be read only in part or\n"
    "not at all, 2 a usage error.\n";

namespace {

// Ten significant digits, so 0.1 prints as 0.1 and not as its full binary expansion. JSON has no
// form for infinity or NaN, so these become null, in the text output too.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char s[40];
  std::snprintf(s, sizeof s, "%.10g", v);
  return s;
}

std::string Point(const vexloadi::Point3& p, bool json) {
  if (json) return "[" + Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + "]";
  return Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z);
}

// On, off, or frozen (which is also off), as the file has it.
const char* LayerState(const vexloadi::LayerEntry& l) {
  // Tested before the on flag, so a layer that is both on and frozen is given as frozen.
  if ((l.flags & 0x01) != 0) return "frozen";
  return l.on ? "on" : "off";
}

// The drawing's tables and header, as JSON members or text lines.
std::string DrawingInfo(bool json) {
  using vexloadi::Drawing;
  const vexloadi::DrawingHeader& h = Drawing.header;
  std::string s;
  // Every member here starts with a comma and the object is left open: RunInfo puts this fragment
  // behind the report's own members and adds the closing brace itself.
  if (json) {
    s += ",\"extents\":{\"min\":" + Point(h.extents_min, true) +
         ",\"max\":" + Point(h.extents_max, true) + "}";
    s += ",\"view\":{\"centre\":[" + Number(h.stored_centre_x) + "," + Number(h.stored_centre_y) +
         "],\"height\":" + Number(h.stored_height) + ",\"aspect\":" + Number(h.stored_aspect) +
         ",\"direction\":" + Point(h.stored_direction, true) + "}";
    s += ",\"layers\":[";
    // Cleared only when an entry is written, not by the index: if entry 0 is skipped for its '*',
    // entry 1 still comes out without a leading comma.
    bool first = true;
    for (int i = 0; i < Drawing.layer_table_size; ++i) {
      const vexloadi::LayerEntry& l = Drawing.layers[i];
      if (l.name[0] == '*') continue;
      s += std::string(first ? "" : ",") + "{\"name\":" + JsonString(l.name) +
           ",\"colour\":" + std::to_string(l.colour) + ",\"state\":\"" + LayerState(l) + "\"}";
      first = false;
    }
    s += "],\"blocks\":[";
    first = true;
    for (int i = 0; i < Drawing.block_table_size; ++i) {
      const vexloadi::BlockEntry& b = Drawing.blocks[i];
      if (b.name[0] == '*') continue;
      s += std::string(first ? "" : ",") + JsonString(b.name);
      first = false;
    }
    return s + "]";
  }
  s += "  extents      " + Point(h.extents_min, false) + "  to  " + Point(h.extents_max, false) +
       "\n";
  s += "  stored view  centre " + Number(h.stored_centre_x) + ", " + Number(h.stored_centre_y) +
       "  height " + Number(h.stored_height) + "  width/height " + Number(h.stored_aspect) +
       "  direction " + Point(h.stored_direction, false) + "\n";
  s += "  layers       " + std::to_string(Drawing.listable_layers) + "\n";
  for (int i = 0; i < Drawing.layer_table_size; ++i) {
    const vexloadi::LayerEntry& l = Drawing.layers[i];
    if (l.name[0] == '*') continue;
    // Padded to 32 characters, not bytes: a name's letters of code page 437
    // take two bytes each in UTF-8.
    const std::string name = TerminalText(l.name);
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
    // character: "Ø1" is three bytes but two characters, and so gets 30 blanks.
    const size_t shown = size_t(std::count_if(name.begin(), name.end(),
                                              [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
    char line[48];
    std::snprintf(line, sizeof line, " colour %3u  %s\n", unsigned(l.colour), LayerState(l));
    // The sizes are unsigned, so 32 - shown would wrap to a huge count for a longer name; such a
    // name gets no padding and pushes its colour to the right.
    s += "    " + name + std::string(shown < 32 ? 32 - shown : 0, ' ') + line;
  }
  s += "  blocks       " + std::to_string(Drawing.listable_blocks) + "\n";
  for (int i = 0; i < Drawing.block_table_size; ++i) {
    const vexloadi::BlockEntry& b = Drawing.blocks[i];
    if (b.name[0] != '*') s += "    " + TerminalText(b.name) + "\n";
  }
  return s;
}

// Like the drawing's fragment, the JSON form begins with a comma and has no closing brace.
std::string SlideInfo(bool json) {
  const vexloadi::SlideState& sl = vexloadi::Slide;
  const std::string aspect = Number(sl.aspect);
  if (json) {
    return ",\"grid\":[" + std::to_string(sl.high_x) + "," + std::to_string(sl.high_y) +
           "],\"aspect\":" + aspect;
  }
  return "  pixel grid   " + std::to_string(sl.high_x) + " x " + std::to_string(sl.high_y) +
         "  aspect " + aspect + "\n";
}

void NoVector(int32_t, int32_t, int32_t, int32_t, int16_t) {}

}  // namespace

int RunInfo(int argc, char** argv) {
  bool json = false;
  int files = 0;
  // All arguments are checked before a file is opened, so an unknown option ends the run with
  // nothing printed for the files before it. It also lets --json stand after the file names and
  // still apply to them all. A lone "-" counts as a file name.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0' && std::strcmp(argv[i], "--") != 0) {
      return UsageError("info", (std::string("there is no option ") + argv[i]).c_str());
    } else if (std::strcmp(argv[i], "--") != 0) {
      ++files;
    }
  }
  if (files == 0) return UsageError("info", "name at least one drawing or slide");
  int exit_code = kExitWhole;
  bool options_end = false;
  const Canvas canvas;
  const Budget budget;
  for (int i = 0; i < argc; ++i) {
    if (!options_end && std::strcmp(argv[i], "--") == 0) {
      options_end = true;
      continue;
    }
    if (!options_end && argv[i][0] == '-' && argv[i][1] != '\0') continue;
    Report report;
    Input input;
    std::string details;
    // The details come from global state that the next file's Open reuses, so they are taken here,
    // within this file's turn. If Open fails they stay empty and only the report is printed.
    if (input.Open(argv[i], canvas, budget, &report)) {
      details = input.kind() == Kind::kSlide ? SlideInfo(json) : DrawingInfo(json);
      input.Draw(NoVector, budget, &report);
    }
    // Never set back to whole: one file read in part or not at all decides the exit code, whatever
    // follows it.
    if (!report.Whole()) exit_code = kExitPartial;
    if (json) {
      std::string line = report.Json();
      // For example, a report {"a":1} with details ,"grid":[9,9] becomes {"a":1,"grid":[9,9]}.
      // This relies on the report's text ending in its brace, with no line break after it.
      line.pop_back();  // the report's closing brace: the tables go inside
      std::printf("%s%s}\n", line.c_str(), details.c_str());
      continue;
    }
    std::printf("%s: %s%s%s (%s)\n", TerminalText(report.path).c_str(), KindName(report.kind),
                report.version.empty() ? "" : " ", TerminalText(report.version).c_str(),
                report.Whole()  ? "read whole"
                : report.opened ? "read in part"
                                : "not read");
    for (const std::string& m : report.messages) std::printf("  ! %s\n", m.c_str());
    std::fputs(details.c_str(), stdout);
    if (!report.entities.empty()) {
      std::printf("  entities    ");
      for (const auto& [name, count] : report.entities)
        std::printf(" %s %llu", name.c_str(), static_cast<unsigned long long>(count));
      std::printf("\n");
    }
    if (report.skipped > 0)
      std::printf("  skipped      %llu records\n", static_cast<unsigned long long>(report.skipped));
  }
  return exit_code;
}

}  // namespace vexlo
