// Installing the resident ADI display driver: its interrupt, its settings
// (VEXLO_ADI_VECTOR, VEXLO_ADI_MODE, VEXLO_ADI_ANSWER) and the packet log.
#include <cctype>
#include <cerrno>
#include <cstring>

#include "pc/adi/adi.h"
#include "pc/core/machine.h"

namespace pc::adi {
namespace {

constexpr const char* kDefaultModeText = "1024x768 with 8 x 16 character cells";

// The resident driver goes with its machine.
struct ResidentDriver {
  std::unique_ptr<Driver> driver;
};

std::unique_ptr<Driver>& Instance() {
  return TheMachine().Part<ResidentDriver>().driver;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A hexadecimal interrupt number, "0x" optional, from 0x01 to 0xFF.
bool ParseVector(const std::string& text, uint8_t* vector) {
  std::string digits = Lower(Trimmed(text));
  if (digits.compare(0, 2, "0x") == 0) digits = digits.substr(2);
  if (digits.empty() || digits.size() > 4) return false;
  unsigned value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    value =
        value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
  }
  if (value == 0 || value > 0xFF) return false;
  *vector = uint8_t(value);
  return true;
}

Answers ParseAnswers(const std::string& text) {
  Answers a;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string word = Lower(Trimmed(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (word == "ax1")
      a.ax1 = true;
    else if (word == "fail")
      a.fail = true;
    else if (word == "nopacket")
      a.nopacket = true;
    else if (word == "noaui")
      a.noaui = true;
    else if (word == "nosave")
      a.nosave = true;
    else if (word == "nopointer")
      a.nopointer = true;
    else if (!word.empty())
      std::fprintf(stderr,
                   "vexlo: VEXLO_ADI_ANSWER: unknown switch \"%s\" ignored (known: ax1, fail, "
                   "nopacket, noaui, nosave, nopointer)\n",
                   word.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return a;
}

// The initialisation interrupt: AX = 1 in, the record form (or 0 for a
// failure) in AX, BX = 0 for a driver with the packet interface, and the
// packet handler in DX:CX.
void Interrupt(Regs& r) {
  Driver* d = TheDriver();
  if (d == nullptr || r.ax != 1) {
    r.ax = 0;
    return;
  }
  // BX carries the caller's screen configuration. A caller running inside
  // a session that keeps the driver initialised sends no initialisation
  // packet afterwards, so its layout is taken from here already.
  d->layout = LayoutFor(d->mode, r.bx);
  if (d->answers.fail) {
    r.ax = 0;
    r.bx = 0;
    return;
  }
  r.ax = d->answers.ax1 ? 1 : 2;
  r.bx = d->answers.nopacket ? 1 : 0;
  r.dx = FarSegment(d->handler);
  r.cx = FarOffset(d->handler);
}

}  // namespace

Driver* TheDriver() {
  return Instance().get();
}

PacketLog::~PacketLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void PacketLog::Write(const std::string& path, const uint8_t* bytes, size_t count,
                      uint16_t length) {
  if (path != path_) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    path_ = path;
  }
  if (path_.empty() || failed_) return;
  if (file_ == nullptr) {
    file_ = std::fopen(path_.c_str(), "a");
    if (file_ == nullptr) {
      // Said once; the program goes on without the log.
      std::fprintf(stderr, "vexlo: cannot write the display driver log %s: %s\n", path_.c_str(),
                   std::strerror(errno));
      failed_ = true;
      return;
    }
  }
  int opcode = count >= 2 ? int16_t(bytes[0] | bytes[1] << 8) : count == 1 ? bytes[0] : 0;
  std::fprintf(file_, "%d %u", opcode, unsigned(length));
  for (size_t i = 0; i < count; ++i) std::fprintf(file_, " %02x", bytes[i]);
  std::fputc('\n', file_);
  // Tests read the log while the program still runs.
  std::fflush(file_);
}

}  // namespace pc::adi

namespace pc::detail {

void InstallAdiDriver() {
  using namespace pc::adi;
  Machine& m = TheMachine();
  RemoveAdiDriver();
  std::string vector_text = Trimmed(m.settings.adi_vector);
  if (Lower(vector_text) == "none") return;
  auto d = std::make_unique<Driver>();
  d->machine = &m;
  if (vector_text.empty()) vector_text = "0x7A";
  if (!ParseVector(vector_text, &d->vector)) {
    std::fprintf(stderr,
                 "vexlo: VEXLO_ADI_VECTOR=\"%s\" is not an interrupt number (0x01 to 0xFF in "
                 "hexadecimal, or none); no display driver is installed\n",
                 m.settings.adi_vector.c_str());
    return;
  }
  d->answers = ParseAnswers(m.settings.adi_answer);
  std::string error;
  if (!Trimmed(m.settings.adi_mode).empty() && !ParseMode(m.settings.adi_mode, &d->mode, &error)) {
    std::fprintf(stderr, "vexlo: VEXLO_ADI_MODE=\"%s\": %s; using %s\n",
                 m.settings.adi_mode.c_str(), error.c_str(), kDefaultModeText);
    d->mode = Mode{};
  }
  // Until a program asks for its own layout the screen has both areas, as
  // a CAD session sets it up.
  d->layout = LayoutFor(d->mode, kConfigPromptArea | kConfigScreenMenu);
  d->screen.Reset(d->mode.width, d->mode.height);
  d->palette = MakePalette();
  // The routines go with the driver (RemoveAdiDriver).
  Driver* driver = d.get();
  d->handler = RegisterRoutine(PacketHandler, driver);
  d->interrupt = RegisterRoutine([](Regs& r, std::span<const uint16_t>) { Interrupt(r); });
  SetVector(d->vector, d->interrupt);
  m.graphics.width = d->screen.width();
  m.graphics.height = d->screen.height();
  m.graphics.pixels = d->screen.pixels();
  m.graphics.palette = d->palette.data();
  d->text.Reset(d->mode.width / d->mode.cell_width, d->mode.height / d->mode.cell_height,
                d->mode.cell_width, d->mode.cell_height);
  m.graphics.text_columns = d->text.columns();
  m.graphics.text_rows = d->text.rows();
  m.graphics.cell_width = d->mode.cell_width;
  m.graphics.cell_height = d->mode.cell_height;
  m.graphics.text = d->text.cells();
  m.graphics_teletype = [driver](char c) {
    if (TheDriver() == driver) Teletype(*driver, c);
  };
  Instance() = std::move(d);
}

void RemoveAdiDriver() {
  adi::Driver* d = adi::TheDriver();
  if (d == nullptr) return;
  UnregisterRoutine(d->handler);
  UnregisterRoutine(d->interrupt);
  if (GetVector(d->vector) == d->interrupt) SetVector(d->vector, 0);
  adi::Instance().reset();
}

}  // namespace pc::detail
