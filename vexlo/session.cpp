#include "vexlo/session.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/read_buffers.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/viewer/menu.h"
#include "vexloadi/viewer/slide.h"
#include "vexloadi/viewer/viewer_state.h"
#include "vexloadi/viewer/zoom.h"

namespace vexlo {

using Clock = std::chrono::steady_clock;

namespace {

// The per-file watch: the messages the programs write, and the host time
// the file may still take.
struct FileWatch {
  std::string output;  // DOS standard output since the file was opened
  Clock::time_point deadline = Clock::time_point::max();
  bool out_of_time = false;
  Clock::time_point start;
};

// The bounding box of every vector, in device dots, for the extents.
struct Box {
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  bool empty() const { return min_x > max_x; }
};

// What vexlo keeps while it drives the programs: a part of the machine it
// booted, so that it goes with that machine.
struct SessionState {
  // The machine was booted here, for this framebuffer ("" for vectors
  // only); false again once a program ended in it.
  bool booted = false;
  std::string mode;
  FileWatch watch;
  // The line output of Draw, which counts the vectors and hands them on.
  vexloadi::LineOutputRoutine drawing_to = nullptr;
  uint64_t vectors_drawn = 0;
  Box box;
};

SessionState& Session() {
  return pc::TheMachine().Part<SessionState>();
}

// No screen, no keys: a key the programs wait for (after "press a key") is
// Esc at once, and a file past its time has its walk stopped as if its
// budget had run out (slides stop on a key, as every long drawing does).
class QuietFrontEnd : public pc::FrontEnd {
 public:
  // A safe point at every vector: the clock is read at every 64th.
  QuietFrontEnd() : FrontEnd(64) {}
  void Pump() override {
    FileWatch& watch = Session().watch;
    if (watch.out_of_time || Clock::now() < watch.deadline) return;
    watch.out_of_time = true;
    vexloadi::Walk.records_left = 0;
    vexloadi::Walk.vectors_left = 0;
    pc::TheMachine().PushKey(0x011B);
  }
  void Idle() override {
    if (pc::TheMachine().blocked_on_input) pc::TheMachine().PushKey(0x011B);
  }
  void StandardOutput(const char* bytes, size_t count) override {
    Session().watch.output.append(bytes, count);
  }
  bool RealTime() const override { return false; }
};

// The screen mode whose graphics area is the canvas: one character row above
// it for the menu bar, nothing else beside it.
std::string ModeFor(const Canvas& canvas) {
  if (!canvas.framebuffer) return "";
  return std::to_string(canvas.width) + "x" + std::to_string(canvas.height + 16) + ":8x16";
}

// The menu bar row is the only area beside the graphics area.
constexpr uint16_t kFullGraphicsConfig = 0x8074;

// The names of the entity types in reports (the records that only
// structure the stream, block starts and ends, sequence ends and jumps, are
// not counted).
const char* const kEntityNames[vexloadi::kLastEntityType + 1] = {
    "",       "line",  "point", "circle",   "shape",  "",       "",       "text",
    "arc",    "trace", "",      "solid",    "",       "",       "insert", "attdef",
    "attrib", "",      "",      "polyline", "vertex", "3dline", "3dface", "dimension"};

// What the programs wrote, as messages: "\n Error opening drawing \n press a
// key " gives "Error opening drawing".
void TakeMessages(Report* report) {
  size_t start = 0;
  const std::string& s = Session().watch.output;
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    std::string line = s.substr(start, end - start);
    const size_t first = line.find_first_not_of(" \r\t");
    const size_t last = line.find_last_not_of(" \r\t");
    line = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    if (!line.empty() && line != "press a key") report->messages.push_back(line);
    start = end + 1;
  }
  Session().watch.output.clear();
}

// Forgets everything of the last file; the machine and the display stay.
void ForgetFile() {
  using namespace vexloadi;
  if (DrawingIsOpen()) CloseDrawing();
  if (SlideIsOpen()) CloseSlide();
  Drawing.Reset();
  Slide.Reset();
  Buffers.Reset();
  Entity.Reset();
  Walk.Reset();
  Frames.Reset();
  CurrentView.Reset();
  pc::TheMachine().keys.clear();
  Session().watch = FileWatch{};
}

// The line output the programs call during Draw: counts, then hands on.
void CountedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour) {
  SessionState& session = Session();
  ++session.vectors_drawn;
  session.drawing_to(x1, y1, x2, y2, colour);
}

void WidenBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t) {
  Box& box = Session().box;
  box.min_x = std::min({box.min_x, double(x1), double(x2)});
  box.max_x = std::max({box.max_x, double(x1), double(x2)});
  box.min_y = std::min({box.min_y, double(y1), double(y2)});
  box.max_y = std::max({box.max_y, double(y1), double(y2)});
}

// Walks the drawing into the box and returns it in view-plane units of the
// current viewport.
Box ViewPlaneBox() {
  using namespace vexloadi;
  Box& box = Session().box;
  box = Box{};
  Display.LineOutput = WidenBox;
  DrawDrawing();
  if (box.empty()) return box;
  const Viewport& v = CurrentViewport();
  Box plane;
  plane.min_x = (box.min_x + v.offset_x) / v.scale_x;
  plane.max_x = (box.max_x + v.offset_x) / v.scale_x;
  plane.min_y = (box.min_y + v.offset_y) / v.scale_y;
  plane.max_y = (box.max_y + v.offset_y) / v.scale_y;
  return plane;
}

void SetCanvasViewport(const Canvas& canvas) {
  using namespace vexloadi;
  Viewports.count = 1;
  Viewports.current_index = 0;
  Viewports.list[0] = Viewport{};
  Viewports.list[0].x1 = int16_t(canvas.width - 1);
  Viewports.list[0].y1 = int16_t(canvas.height - 1);
  Viewports.graphics_width = canvas.width - 1;
  Viewports.graphics_height = canvas.height - 1;
  if (!canvas.framebuffer) {
    // Square dots of a canvas of our own.
    Viewports.pixel_aspect = 1.0;
    Viewports.screen_aspect = double(canvas.width - 1) / double(canvas.height - 1);
  }
}

// The whole file; false with the reason. Drawings are read from memory by
// the programs, whose offsets are 32-bit.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* problem) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *problem = std::string("cannot read the file: ") + std::strerror(errno);
    return false;
  }
  bytes->clear();
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    if (bytes->size() + n > 0xFFFFFFF0u) {
      std::fclose(f);
      *problem = "the file is larger than 4 GB";
      return false;
    }
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) *problem = std::string("cannot read the file: ") + std::strerror(error);
  return !failed;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kDrawing:
      return "drawing";
    case Kind::kSlide:
      return "slide";
    case Kind::kNone:
      break;
  }
  return "unknown";
}

void PrepareMachine(const Canvas& canvas) {
  const std::string mode = ModeFor(canvas);
  if (pc::MachineExists() && Session().booted && (mode.empty() || mode == Session().mode)) return;
  if (pc::MachineExists()) pc::ShutdownMachine();
  pc::Settings settings;
  settings.mouse = "none";
  settings.host = "headless";
  if (!mode.empty()) settings.adi_mode = mode;
  pc::BootMachine(settings, pc::ResidentDrivers{.adi_display = true, .dos_mouse = false},
                  std::make_unique<QuietFrontEnd>());
  vexloadi::ResetProgramState();
  vexloadi::InitDisplay(0x7A, kFullGraphicsConfig);
  vexloadi::GoGraphics();
  vexloadi::ShowMenuBar();
  Session().booted = true;
  Session().mode = mode;
}

bool Input::Open(const std::string& path, const Canvas& canvas, const Budget& budget,
                 Report* report) {
  Close();
  report->path = path;
  PrepareMachine(canvas);
  ForgetFile();
  FileWatch& watch = Session().watch;
  watch.start = Clock::now();
  watch.deadline = watch.start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(budget.seconds));
  std::string problem;
  if (!ReadHostFile(path, &bytes_, &problem)) {
    report->messages.push_back(problem);
    report->failed = true;
    return false;
  }
  static const char kLibraryId[] = "AutoCAD Slide Library";
  if (bytes_.size() >= sizeof kLibraryId - 1 &&
      std::memcmp(bytes_.data(), kLibraryId, sizeof kLibraryId - 1) == 0) {
    // The programs show slides one at a time; a library's slides are files
    // inside it.
    report->messages.push_back("a slide library (a file of slides), not a slide: it is not drawn");
    report->failed = true;
    return false;
  }
  static const char kSlideId[] = "AutoCAD Slide";
  const bool slide = bytes_.size() >= sizeof kSlideId - 1 &&
                     std::memcmp(bytes_.data(), kSlideId, sizeof kSlideId - 1) == 0;
  kind_ = slide ? Kind::kSlide : Kind::kDrawing;
  canvas_ = canvas;
  report->kind = kind_;
  SetCanvasViewport(canvas);
  bool opened = false;
  try {
    if (slide) {
      opened = vexloadi::OpenSlideFromMemory(bytes_.data(), uint32_t(bytes_.size()), 1);
      report->version = "AutoCAD Slide level " + std::to_string(vexloadi::Slide.header.level);
    } else {
      opened = vexloadi::OpenDrawingFromMemory(bytes_.data(), uint32_t(bytes_.size()), 1);
      report->version = vexloadi::Drawing.header.version;
    }
  } catch (const pc::ProgramEnd&) {
    // Out of memory ends a program: this file is lost, the next gets a new
    // machine.
    Session().booted = false;
    report->messages.push_back("the programs ran out of memory opening it");
  }
  TakeMessages(report);
  report->time_ms = std::chrono::duration<double, std::milli>(Clock::now() - watch.start).count();
  if (!opened) {
    kind_ = Kind::kNone;
    report->failed = true;
    return false;
  }
  report->opened = true;
  return true;
}

void Input::Close() {
  if (kind_ != Kind::kNone && pc::MachineExists()) ForgetFile();
  kind_ = Kind::kNone;
  bytes_.clear();
}

void Input::Fit(View view) {
  using namespace vexloadi;
  Viewport& v = CurrentViewport();
  if (kind_ == Kind::kSlide) {
    // Fitted when opened, at the lower left as the viewer has it; a picture
    // of its own is centred.
    if (canvas_.framebuffer) return;
    const double free_x = (v.x1 - v.x0 - 2) - Slide.high_x * v.scale_x;
    const double free_y = (v.y1 - v.y0 - 2) - Slide.high_y * v.scale_y;
    v.offset_x = v.initial_offset_x = v.offset_x - TruncateToInt32(std::max(0.0, free_x) / 2);
    v.offset_y = v.initial_offset_y = v.offset_y - TruncateToInt32(std::max(0.0, free_y) / 2);
    return;
  }
  if (kind_ != Kind::kDrawing) return;
  if (view == View::kStored) {
    ZoomStoredView();
    return;
  }
  // From one dot a unit at the origin, the box of everything the walk
  // draws, then once more at that box's fit for precision.
  const vexloadi::LineOutputRoutine saved = Display.LineOutput;
  v.scale_x = v.scale_y = 1.0;
  v.offset_x = v.offset_y = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const Box plane = ViewPlaneBox();
    if (plane.empty()) break;
    FitExtents(plane.min_x, plane.min_y, plane.max_x, plane.max_y);
    // The viewer's fit starts at the lower left; a picture of its own is
    // centred.
    const double free_x = (v.x1 - v.x0 - 2) - (plane.max_x - plane.min_x) * v.scale_x;
    const double free_y = (v.y1 - v.y0 - 2) - (plane.max_y - plane.min_y) * v.scale_y;
    v.offset_x = v.initial_offset_x = v.offset_x - TruncateToInt32(std::max(0.0, free_x) / 2);
    v.offset_y = v.initial_offset_y = v.offset_y - TruncateToInt32(std::max(0.0, free_y) / 2);
  }
  Display.LineOutput = saved;
}

namespace {
// A file cut inside its header reads as zeros there: an entity section of
// nothing at offset 0 would pass for an empty drawing read whole.
bool HeaderIsWhole(size_t file_size) {
  const auto& h = vexloadi::Drawing.header;
  constexpr size_t kHeaderBlockEnd = 120;  // the section table the open reads at 20
  return file_size >= kHeaderBlockEnd && h.entity_start >= 0 && size_t(h.entity_start) <= file_size;
}
}  // namespace

void Input::Draw(vexloadi::LineOutputRoutine line_output, const Budget& budget, Report* report) {
  using namespace vexloadi;
  if (kind_ == Kind::kNone) return;
  const WalkProgress before = Walk;
  Session().drawing_to = line_output;
  Session().vectors_drawn = 0;
  Display.LineOutput = CountedLine;
  SetDrawingBudget(budget.records, budget.vectors);
  bool reached_end = true;
  bool header_whole = true;
  try {
    if (kind_ == Kind::kSlide) {
      DrawSlideViewport();
      reached_end = Slide.stop == 0;
    } else {
      DrawDrawing();
      reached_end = EntityOffset() == Drawing.header.entity_end ||
                    Drawing.header.entity_start >= Drawing.header.entity_end;
      header_whole = HeaderIsWhole(bytes_.size());
    }
  } catch (const pc::ProgramEnd&) {
    Session().booted = false;
    report->messages.push_back("the programs ran out of memory drawing it");
    report->failed = true;
  }
  Display.LineOutput = nullptr;
  report->vectors += Session().vectors_drawn;
  for (int t = 0; t <= kLastEntityType; ++t) {
    const uint64_t n = Walk.entities_by_type[t] - before.entities_by_type[t];
    if (n > 0 && kEntityNames[t][0] != '\0') report->entities[kEntityNames[t]] += n;
  }
  report->skipped += Walk.records_skipped - before.records_skipped;
  if (Session().watch.out_of_time) {
    report->stopped = true;
    report->messages.push_back("stopped: it took longer than its time");
  } else if (kind_ == Kind::kDrawing && (Walk.records_left == 0 || Walk.vectors_left == 0)) {
    report->stopped = true;
    report->messages.push_back("stopped: it needed more records or vectors than its budget");
  } else if (kind_ == Kind::kDrawing && !header_whole) {
    report->failed = true;
    report->messages.push_back("the file ends inside its header");
  } else if (kind_ == Kind::kDrawing && !reached_end) {
    report->failed = true;
    report->messages.push_back("the entities end before the end of their section");
  } else if (kind_ == Kind::kSlide && !reached_end) {
    // Stopped by the end of the file, or by a bad record the programs'
    // message names.
    report->failed = true;
    if (Slide.source.position >= Slide.source.size)
      report->messages.push_back("the slide ends before its end record");
  }
  TakeMessages(report);
  report->time_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - Session().watch.start).count();
}

namespace {
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    const int more = c < 0x80         ? 0
                     : (c >> 5) == 6  ? 1
                     : (c >> 4) == 14 ? 2
                     : (c >> 3) == 30 ? 3
                                      : -1;
    if (more < 0 || i + size_t(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += size_t(more) + 1;
  }
  return true;
}
}  // namespace

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += char(c);
  } else if (c < 0x800) {
    *out += char(0xC0 | (c >> 6));
    *out += char(0x80 | (c & 0x3F));
  } else {
    *out += char(0xE0 | (c >> 12));
    *out += char(0x80 | ((c >> 6) & 0x3F));
    *out += char(0x80 | (c & 0x3F));
  }
}

std::string TerminalText(const std::string& text) {
  const bool utf8 = IsUtf8(text);
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c >= 0x80 && !utf8) {
      AppendUtf8(pc::Cp437ToUnicode(c), &out);
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string JsonString(const std::string& text) {
  const bool utf8 = IsUtf8(text);
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
          // Host names may be in any byte encoding: a name that is not
          // UTF-8 keeps its bytes as Latin-1 code points.
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          out += u;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

const char* Report::Status() const {
  if (kept) return "kept";
  return Whole() ? "whole" : opened && !unwritten ? "partial" : "failed";
}

std::string Report::Json() const {
  std::string j = "{\"path\":" + JsonString(path);
  j += ",\"kind\":" + JsonString(KindName(kind));
  j += ",\"version\":" + JsonString(version);
  j += ",\"status\":" + JsonString(Status());
  j += ",\"entities\":{";
  bool first = true;
  for (const auto& [name, count] : entities) {
    if (!first) j += ",";
    first = false;
    j += JsonString(name) + ":" + std::to_string(count);
  }
  j += "},\"skipped\":" + std::to_string(skipped);
  j += ",\"vectors\":" + std::to_string(vectors);
  j += ",\"messages\":[";
  for (size_t i = 0; i < messages.size(); ++i) j += (i ? "," : "") + JsonString(messages[i]);
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", time_ms);
  j += std::string("],\"time_ms\":") + time;
  j += ",\"output\":" + (output.empty() ? std::string("null") : JsonString(output));
  return j + "}";
}

}  // namespace vexlo
