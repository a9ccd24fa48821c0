// The program's entry, the settings file, the one-line editor and the
// common termination.
#include "pc/pc.h"
#include "vexlo2/vexlo2.h"

namespace vexlo2 {

PlotState Plot;

// Forgets, frees nothing: the band buffer is a block of the machine the
// state was last used on, which may have ended and taken it back already.
void ResetPlotState() {
  Plot = PlotState{};
}

namespace {

constexpr int kPathBytes = 128;

// Compares without regard to case. The loop ends with the shorter word, so the last test holds
// only when both end together: PLOT against PLOTS compares the terminator with S and fails.
bool SameWord(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(uint8_t(*a)) != std::toupper(uint8_t(*b))) return false;
  }
  return *a == *b;
}

// The settings file's path: the program's directory and the file name.
void SettingsPath(char* path) {
  const char* program = Plot.program_path != nullptr ? Plot.program_path : "";
  size_t directory = 0;
  for (size_t i = 0; program[i] != '\0'; ++i) {
    if (program[i] == '\\' || program[i] == '/' || program[i] == ':') directory = i + 1;
  }
  std::snprintf(path, kPathBytes, "%.*s%s", int(directory), program, Plot.settings_file_name);
}

void WaitKey() {
  pc::bios::ReadKey();
}

// A record that cannot be plotted with: in the settings dialogue the user
// starts again from the initial settings; a plot stops.
void RejectSettings(const char* path, const char* problem) {
  if (problem == nullptr)
    pc::dos::Printf("\nConfiguration file %s is incomplete", path);
  else
    pc::dos::Printf("\nConfiguration file %s holds an invalid %s", path, problem);
  if (Plot.plot_running) PlotTerminated();
  pc::dos::Printf("\nThe initial settings are shown instead.\npress a key");
  WaitKey();
  // The unused fields keep what was read, so falling back to the initial settings does not wipe
  // them from the file at the next write.
  PlotSettings initial = InitialSettings();
  std::memcpy(initial.unused_0, Plot.settings.unused_0, sizeof initial.unused_0);
  initial.unused_60 = Plot.settings.unused_60;
  initial.unused_62 = Plot.settings.unused_62;
  std::memcpy(initial.unused_79, Plot.settings.unused_79, sizeof initial.unused_79);
  Plot.settings = initial;
}

}  // namespace

int PlotProgramMain(int argc, char** argv, const char* settings_file_name) {
  ResetPlotState();
  Plot.settings_file_name = settings_file_name;
  Plot.program_path = argv[0];
  // Saved before anything can fail, because PlotTerminated puts this vector back.
  Plot.saved_break_vector = pc::GetVector(0x23);
  if (argc != 3) return kPlotDone;
  if (SameWord(argv[1], "INIT")) {
    ReadSettingsFile("rb");
    SettingsMenu();
    SettingsDialogue();
    ReadSettingsFile("wb");
  } else if (SameWord(argv[1], "PLOT")) {
    PlotMain(argv[2]);
  }
  return kPlotDone;
}

PlotSettings InitialSettings() {
  PlotSettings s;
  s.printer = kPlotLaserJet;
  s.scale_x = s.scale_y = 1.0;
  s.origin_x = s.origin_y = 0.0;
  s.width = 7.5;
  s.height = 10.0;
  s.orientation = kPortrait;
  s.to_file = 0;
  s.resolution_x = s.resolution_y = 300;
  s.copies = 1;
  ComputeDerivedFields(s);
  return s;
}

void ComputeDerivedFields(PlotSettings& s) {
  int32_t across = TruncToInt32(s.resolution_x * s.width) - 1;
  if (s.printer == kPlotLaserJet) {
    // Rounds up to whole bytes of 8 dots; the 1 taken off above keeps exact multiples as they are.
    // 7.5 inches at 300 gives 2249, then 281 * 8 + 8 = 2256, while 2248 dots stay 2248.
    s.width_dots = HoldToInt16(across / 8 * 8 + 8);
    s.height_dots = HoldToInt16(TruncToInt32(s.height * s.resolution_y) - 1);
  } else {
    s.width_dots = HoldToInt16(across);
    // The Epson's height counts dots of the horizontal pitch.
    int32_t along = TruncToInt32(s.resolution_x * s.height) - 1;
    s.height_dots = HoldToInt16(along / 8 * 8 + 8);
  }
  // The calibration scales are left out here: PlotMain multiplies them in after reading the file,
  // so including them would apply them twice.
  s.origin_x_dots = TruncToInt16(s.resolution_x * s.origin_x);
  s.origin_y_dots = TruncToInt16(s.resolution_y * s.origin_y);
}

// Only the first letter of mode counts. A failure to open or write ends in PlotTerminated, which
// does not return, so path is freed before that call.
void ReadSettingsFile(const char* mode) {
  char* path = static_cast<char*>(pc::dos::Alloc(kPathBytes));
  if (path == nullptr) {
    pc::dos::Printf("Out of memory");
    PlotTerminated();
  }
  SettingsPath(path);
  bool writing = mode[0] == 'w';
  uint16_t handle = 0;
  uint16_t error = writing ? pc::dos::Create(path, 0, &handle)
                           : pc::dos::Open(path, pc::dos::kOpenRead, &handle);
  if (error != pc::dos::kOk) {
    pc::dos::Free(path);
    pc::dos::Printf("Error opening configuration file");
    PlotTerminated();
  }
  if (writing) {
    ComputeDerivedFields(Plot.settings);
    uint16_t done = 0;
    error = pc::dos::Write(handle, &Plot.settings, sizeof(PlotSettings), &done);
    pc::dos::Close(handle);
    if (error != pc::dos::kOk || done != sizeof(PlotSettings)) {
      pc::dos::Printf("\nError writing configuration file %s", path);
      pc::dos::Free(path);
      PlotTerminated();
    }
  } else {
    uint8_t raw[sizeof(PlotSettings)] = {};
    uint16_t done = 0;
    pc::dos::Read(handle, raw, sizeof raw, &done);
    pc::dos::Close(handle);
    PlotSettingsFromBytes(raw, done, &Plot.settings);
    const char* problem = PlotSettingsProblem(Plot.settings);
    if (done < kPlotSettingsNeeded || problem != nullptr) {
      // The message may end the program: the buffer goes back first.
      char named[kPathBytes];
      std::snprintf(named, sizeof named, "%s", path);
      pc::dos::Free(path);
      RejectSettings(named, done < kPlotSettingsNeeded ? nullptr : problem);
      return;
    }
  }
  pc::dos::Free(path);
}

void ClearRows(int row) {
  for (int r = row; r <= 24; ++r) {
    pc::con::GotoXY(1, r);
    pc::con::ClrEol();
  }
}

// Returns the length typed, -1 for Enter on an empty field, and 0 for Esc or Ctrl-C. The buffer
// needs max_length + 1 bytes, and after a cancel it still holds what was typed.
int EditField(char* buffer, int max_length, int column, int row) {
  int count = 0;
  buffer[0] = '\0';
  while (true) {
    pc::con::GotoXY(column, row);
    pc::con::ClrEol();
    pc::dos::Printf("%s", buffer);
    int c = std::toupper(pc::bios::ReadKey() & 0xFF);
    if (c == '\r') return count == 0 ? -1 : count;
    if (c == 3 || c == 27) return 0;
    if (c == '\b') {
      if (count > 0) buffer[--count] = '\0';
    } else if (c != 0 && count < max_length) {
      buffer[count++] = char(c);
      buffer[count] = '\0';
    } else {
      pc::dos::Printf("\a");
    }
  }
}

namespace {

// The end of the decimal number at the start of `text` (blanks before it,
// a sign, digits with one point, an exponent), or `text` itself when none
// is there. strtod alone would also read hexadecimal ("0X1") and "INF".
const char* DecimalEnd(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  }
  if (!digits) return text;
  if (*p == 'E' || *p == 'e') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(*e))) {
      while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  return p;
}

// Converts the decimal number at the start of `text`; `end` is where it
// stopped.
double DecimalNumber(const char* text, const char** end) {
  *end = DecimalEnd(text);
  if (*end == text) return 0.0;
  char number[32];
  std::snprintf(number, sizeof number, "%.*s", int(*end - text), text);
  return std::strtod(number, nullptr);
}

}  // namespace

void ParsePair(double* first, double* second, int column, int row, bool positive) {
  char text[31];
  if (EditField(text, 30, column, row) <= 0) return;
  char* separator = std::strchr(text, ',');
  if (separator == nullptr) separator = std::strchr(text, 'X');
  bool ok = separator != nullptr && separator != text;
  double a = 0.0, b = 0.0;
  if (ok) {
    const char* end = nullptr;
    a = DecimalNumber(text, &end);
    ok = end == separator;
  }
  if (ok) {
    // A number must be there after the separator, and nothing else.
    const char* end = nullptr;
    b = DecimalNumber(separator + 1, &end);
    ok = end != separator + 1 && *end == '\0';
  }
  // A number too large for a double is no length either.
  ok = ok && std::isfinite(a) && std::isfinite(b);
  if (ok && positive) ok = a > 0.0 && b > 0.0;
  if (ok) {
    *first = a;
    *second = b;
    return;
  }
  pc::con::GotoXY(column, row);
  pc::con::ClrEol();
  pc::dos::Printf("Invalid Input");
  WaitKey();
}

void PlotTerminated() {
  pc::SetVector(0x23, Plot.saved_break_vector);
  if (Plot.break_handler != 0) {
    pc::UnregisterRoutine(Plot.break_handler);
    Plot.break_handler = 0;
  }
  if (Plot.plot_running) {
    // A plot cut short is no plot: deleted while open, the output file
    // leaves the name as it was (an earlier plot stays).
    if (Plot.output_open) pc::dos::Delete(Plot.output_name);
    CloseOutput();
    pc::dos::Free(Plot.BandBuffer);
    Plot.BandBuffer = nullptr;
  }
  pc::dos::Printf("\nPlot terminated.\npress a key");
  WaitKey();
  pc::dos::Exit(kPlotTerminated);
}

}  // namespace vexlo2
