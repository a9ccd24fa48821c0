// What every vexlo command shares: a quiet machine to draw on, booted once
// per process; one file of either kind opened with the programs' own calls
// and fitted to a canvas; the budget one file may spend; and the report of
// one file, as a JSON line.
//
// One file is open at a time (the programs' state is one record per kind):
//
//   vexlo::Canvas canvas;                  // 960 x 704 dots by default
//   vexlo::PrepareMachine(canvas);
//   vexlo::Report report;
//   vexlo::Input input;
//   vexlo::Budget budget;
//   if (input.Open(path, canvas, budget, &report)) {
//     input.Fit(vexlo::View::kStored);
//     input.Draw(MyLineOutput, budget, &report);
//   }                                      // closed when `input` goes
//   std::puts(report.Json().c_str());
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vexloadi/devices/display.h"

namespace vexlo {

enum class Kind { kNone, kDrawing, kSlide };
enum class View { kStored, kExtents };

// The area a picture is drawn into, in device dots (x right, y up). On the
// framebuffer the display driver draws every vector, as in the viewer, and
// the area must fit a screen mode; otherwise vectors reach only the line
// output, and the area may be up to 32,000 dots across.
struct Canvas {
  int width = 960;
  int height = 704;
  bool framebuffer = false;
};

// The viewer's graphics area on its default screen (1024 x 768, with the
// screen menu and prompt areas).
constexpr int kViewerWidth = 960;
constexpr int kViewerHeight = 704;
// The widest area the line output can take: device dots are clipped as
// 16-bit values.
constexpr int kMaxVectorDots = 32000;

// What one file may spend: records walked and vectors drawn (as the fuzzer
// holds a file to), and host time.
struct Budget {
  uint64_t records = 2'000'000;
  uint64_t vectors = 5'000'000;
  double seconds = 30.0;
};

// What happened to one file.
struct Report {
  std::string path;
  Kind kind = Kind::kNone;
  std::string version;                       // "AC1009", or the slide's form
  std::map<std::string, uint64_t> entities;  // entity records read, by type name
  uint64_t skipped = 0;                      // records passed over
  uint64_t vectors = 0;                      // vectors that reached the line output
  std::vector<std::string> messages;         // the programs' own, and ours
  double time_ms = 0.0;
  std::string output;  // the file written, if any
  bool opened = false;
  bool stopped = false;    // the budget ran out
  bool failed = false;     // nothing or only part could be made
  bool kept = false;       // the output was there already and was left alone
  bool unwritten = false;  // read, but its output could not be written

  // Drawn whole: opened, not stopped, nothing failed.
  bool Whole() const { return opened && !stopped && !failed; }
  // "whole", "partial", "failed", or "kept".
  const char* Status() const;
  // One line of JSON, without the line break.
  std::string Json() const;
};

const char* KindName(Kind kind);

// Boots the machine for the canvas when none is booted, or when a
// framebuffer of another size is wanted; starts the display driver.
void PrepareMachine(const Canvas& canvas);

// The file being drawn: its bytes, opened by the programs' own calls.
class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() { Close(); }

  // Reads the host file and opens it as a drawing or a slide (by its first
  // bytes) in one viewport over the canvas, fitted as the viewer fits it;
  // false with the reason in the report. The budget's time starts here.
  bool Open(const std::string& path, const Canvas& canvas, const Budget& budget, Report* report);
  void Close();
  Kind kind() const { return kind_; }

  // Shows the drawing at its stored view (as the viewer opens it) or at the
  // extents of what it draws, centred. Slides have no view of their own:
  // they stay fitted (centred, except on the framebuffer, where the picture
  // is the viewer's).
  void Fit(View view);
  // Draws into the line output within the budget; adds what the walk met
  // to the report. The vectors that reached `line_output` are counted.
  void Draw(vexloadi::LineOutputRoutine line_output, const Budget& budget, Report* report);

 private:
  std::vector<uint8_t> bytes_;
  Kind kind_ = Kind::kNone;
  Canvas canvas_;
};

// JSON string quoting (for the reports of every command).
std::string JsonString(const std::string& text);

// A code point appended to a string in UTF-8 (up to U+FFFF).
void AppendUtf8(char32_t c, std::string* out);
// A name, version or path from a file or a folder as text for a terminal:
// its bytes in UTF-8 as they are when they are UTF-8, else those above 127
// as code page 437 (as the programs show a drawing's names), and control
// bytes as '?', so that no byte of a file reaches the terminal as a
// command of its own.
std::string TerminalText(const std::string& text);

}  // namespace vexlo
