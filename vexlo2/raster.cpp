// The PLOT run: the output, the bands, and the vectors set as dots band by
// band.
#include "common/clip.h"
#include "common/program_file.h"
#include "vexlo2/vexlo2.h"

namespace vexlo2 {
namespace {

constexpr uint16_t kCtrlCKey = 0x2E03;

// The Ctrl-Break handler: the plot goes on to its end sequence.
void OnBreak(pc::Regs&, std::span<const uint16_t>) {
  pc::dos::Printf("**CANCEL**");
  Plot.CancelFlag = 1;
}

// After an Abort or Retry question: A stops, any other key tries again.
void AbortOrRetry() {
  int c = std::toupper(pc::bios::ReadKey() & 0xFF);
  if (c == 'A') PlotTerminated();
  pc::dos::Printf("\r");
  pc::con::ClrEol();
}

// The drawing path with its extension replaced, or ".LST" added when its
// name has none.
void DefaultOutputName(const char* drawing_path, char* name, size_t size) {
  std::snprintf(name, size, "%s", drawing_path);
  char* name_start = name;
  for (char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == ':' || *p == '/') name_start = p + 1;
  }
  char* period = std::strrchr(name_start, '.');
  size_t stem = period != nullptr ? size_t(period - name) : std::strlen(name);
  std::snprintf(name + stem, size - stem, ".LST");
}

// Whether two full DOS names lie in one folder ("Z:\\PRMSET", "Z:\\X").
bool SameFolder(const char* a, const char* b) {
  const char* a_last = std::strrchr(a, '\\');
  const char* b_last = std::strrchr(b, '\\');
  return a_last != nullptr && b_last != nullptr && a_last - a == b_last - b &&
         std::strncmp(a, b, size_t(a_last - a)) == 0;
}

// Why `name`, by whatever spelling, may not take printer data, or null
// when it may: the drawing itself; any drawing or slide; the plot's own
// vector file; a file of the programs' folder (the programs, the plot
// settings, the saved driver parameters), plots there excepted. Created,
// any of them would be gone.
const char* RefusedOutput(const char* name, const char* drawing_path) {
  char output[128];
  char other[128];
  // A name DOS cannot resolve fails at its creation, and says so there.
  if (pc::dos::TrueName(name, output) != pc::dos::kOk) return nullptr;
  if (pc::dos::TrueName(drawing_path, other) == pc::dos::kOk && std::strcmp(output, other) == 0) {
    return "Not the drawing itself: give another output file name.";
  }
  static const char kNotThese[] =
      "A drawing, a slide or a file of the programs is never written over: give another output "
      "file name.";
  const char* base = std::strrchr(output, '\\');
  const char* dot = std::strchr(base != nullptr ? base : output, '.');
  if (dot != nullptr && (std::strcmp(dot, ".DWG") == 0 || std::strcmp(dot, ".SLD") == 0)) {
    return kNotThese;
  }
  if (pc::dos::TrueName("$PF.TMP", other) == pc::dos::kOk && std::strcmp(output, other) == 0) {
    return kNotThese;
  }
  char beside[kBesideProgramBytes];
  uint8_t attributes = 0;
  if (Plot.program_path != nullptr &&
      FileBesideProgram(Plot.program_path, "X", beside, sizeof beside) &&
      pc::dos::TrueName(beside, other) == pc::dos::kOk && SameFolder(output, other) &&
      pc::dos::GetAttributes(output, &attributes) == pc::dos::kOk &&
      (dot == nullptr || std::strcmp(dot, ".LST") != 0)) {
    return kNotThese;
  }
  return nullptr;
}

// Band rows beyond 16 bits hold no dots: the records cannot reach them.
int16_t Held(int32_t v) {
  return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

void PlotMain(const char* drawing_path) {
  Plot.plot_running = true;
  Plot.BandBuffer = nullptr;
  Plot.CancelFlag = 0;
  Plot.break_handler = pc::RegisterRoutine(OnBreak);
  pc::SetVector(0x23, Plot.break_handler);
  ReadSettingsFile("rb");
  PlotSettings& s = Plot.settings;
  // In memory only: the calibration moves the origin with the picture.
  s.origin_y_dots = TruncToInt16(s.origin_y_dots * s.scale_y);
  s.origin_x_dots = TruncToInt16(s.origin_x_dots * s.scale_x);
  OpenOutput(drawing_path);
  if (s.printer == kPlotLaserJet) SendLaserStart();
  Rasterise("$PF.TMP");
  SendEnd();
  // The plot is done when the printer has taken all of it.
  if (!Plot.output_open) WaitForPrinter();
  CloseOutput();
  pc::dos::Free(Plot.BandBuffer);
  Plot.BandBuffer = nullptr;
  pc::SetVector(0x23, Plot.saved_break_vector);
  pc::UnregisterRoutine(Plot.break_handler);
  Plot.break_handler = 0;
  pc::dos::Exit(kPlotDone);
}

void OpenOutput(const char* drawing_path) {
  bool refused = false;  // a name was refused: its message stands below the prompt
  while (true) {
    if (Plot.settings.to_file != 0) {
      char default_name[160];
      char typed[61];
      DefaultOutputName(drawing_path, default_name, sizeof default_name);
      pc::con::GotoXY(1, 15);
      pc::dos::Printf("Output file <%s>:", default_name);
      int column = pc::con::WhereX() + 1;
      if (column > pc::con::kColumns) column = pc::con::kColumns;
      int count = EditField(typed, 60, column, 15);
      if (count == 0) {
        pc::SetVector(0x23, Plot.saved_break_vector);
        pc::dos::Exit(kPlotNoOutputFile);
      }
      const char* name = count == -1 ? default_name : typed;
      pc::con::GotoXY(1, 15);
      pc::con::ClrEol();
      // Refused, the name is asked for again.
      if (const char* why = RefusedOutput(name, drawing_path)) {
        pc::con::GotoXY(1, 16);
        pc::con::ClrEol();
        pc::dos::Printf("%s", why);
        refused = true;
        continue;
      }
      if (refused) {
        pc::con::GotoXY(1, 16);
        pc::con::ClrEol();
        pc::con::GotoXY(1, 15);
      }
      if (pc::dos::Create(name, 0, &Plot.output) == pc::dos::kOk) {
        std::snprintf(Plot.output_name, sizeof Plot.output_name, "%s", name);
        Plot.output_open = true;
        Plot.output_count = 0;
        return;
      }
      pc::dos::Printf("\nError opening %s;  Abort or Retry?: ", name);
      AbortOrRetry();
    } else {
      WaitForPrinter();
      return;
    }
  }
}

void WaitForPrinter() {
  while ((pc::bios::PrinterStatus(0) & pc::bios::kPrinterNotBusy) == 0) {
    pc::dos::Printf("\nPrinter not ready.  Abort or Retry?: ");
    AbortOrRetry();
  }
}

void SizeBands(int32_t feed_extent) {
  PlotState& p = Plot;
  const PlotSettings& s = p.settings;
  p.band_size = kFullBandBytes;
  uint32_t free_memory = pc::dos::FarFreeMemory();
  if (free_memory < uint32_t(kFullBandBytes)) {
    pc::dos::Printf("To improve plot performance, increase available memory.");
    p.band_size = int32_t(free_memory & ~7u);
  }
  p.BandBuffer = p.band_size > 0
                     ? static_cast<uint8_t*>(pc::dos::AllocZeroed(size_t(p.band_size), 1))
                     : nullptr;
  if (p.BandBuffer == nullptr) {
    pc::dos::Printf("Out of memory");
    PlotTerminated();
  }
  bool laser = s.printer == kPlotLaserJet;
  // The Epson's header counts dots of the horizontal pitch.
  if (!laser) feed_extent = TruncToInt32(feed_extent / 1.66666);
  p.page_width = TruncToInt32(s.resolution_x * s.width);
  p.page_height = TruncToInt32(s.resolution_y * s.height);
  if (laser) {
    p.page_width = p.page_width / 8 * 8 + 8;
    p.bytes_per_row = p.page_width / 8;
  } else {
    p.page_height = p.page_height / 8 * 8 + 8;
  }
  p.band_height = (p.band_size - 1) / p.page_width * 8;
  if (p.page_height + 16 < p.band_height)
    p.band_height = p.page_height;
  else
    p.band_height -= 16;
  // Too little memory for one band of the page's width, margins included.
  if (p.band_height <= 0) {
    pc::dos::Printf("Out of memory");
    PlotTerminated();
  }
  int32_t reach = feed_extent + s.origin_y_dots;
  p.phase_count = (reach > p.page_height ? p.page_height : reach) / p.band_height;
  p.band_top = -8;
  p.band_bottom = p.band_height + 7;
  p.set_dot = laser ? SetDotLaser : SetDotEpson;
  p.send_row = laser ? SendLaserRow : SendEpsonRow;
}

void Rasterise(const char* plot_file) {
  PlotState& p = Plot;
  uint16_t handle = 0;
  if (pc::dos::Open(plot_file, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    pc::dos::Printf("I/O Error 1 NPD");
    PlotTerminated();
  }
  // The file is read in blocks: a header's worth first, then the records.
  uint8_t* const block = p.read_block;
  constexpr size_t kBlockBytes = sizeof p.read_block;
  uint16_t got = 0;
  PlotFileHeader header;
  const PlotRecord* records = nullptr;
  pc::dos::Read(handle, block, sizeof(PlotFileHeader), &got);
  PlotFileFromBytes(block, got, &header, &records);
  SizeBands(header.feed_extent);
  for (int32_t k = 0; k <= p.phase_count && p.CancelFlag == 0; ++k) {
    uint32_t position = 0;
    pc::dos::Seek(handle, 0, pc::dos::kSeekSet, &position);
    std::memset(p.BandBuffer, 0, size_t(p.band_size));
    if (p.CancelFlag == 0) {
      pc::con::GotoXY(1, 19);
      pc::dos::Printf("Processing Phase %d of %d ", int(k + 1), int(p.phase_count + 1));
    }
    // The first block holds the header; the records follow it.
    bool first = true;
    while (true) {
      uint16_t bytes = 0;
      uint16_t want = uint16_t(first ? kBlockBytes : kBlockBytes - sizeof(PlotFileHeader));
      uint8_t* into = first ? block : block + sizeof(PlotFileHeader);
      if (pc::dos::Read(handle, into, want, &bytes) != pc::dos::kOk) break;
      size_t n = PlotFileFromBytes(block, first ? bytes : bytes + sizeof(PlotFileHeader),
                                   first ? &header : &p.block_header, &records);
      first = false;
      if (!RasterRecords(records, n, header.cross_extent)) break;
      if (bytes < want) break;
    }
    if (p.CancelFlag != 0) break;
    OutputBand();
    p.band_top += p.band_height;
    p.band_bottom += p.band_height;
  }
  pc::dos::Close(handle);
}

bool RasterRecords(const PlotRecord* records, size_t n, int32_t cross_extent) {
  const PlotState& p = Plot;
  const PlotSettings& s = p.settings;
  const int32_t off = p.page_width - cross_extent - s.origin_x_dots;
  // The record's y runs from 0 to the cross extent, both ends included (the
  // bottom edge of the view lies on the extent), so mirrored it takes the
  // columns from the extent down to 0, as a portrait plot's x takes them
  // up: measured from page width - 1 the bottom edge would fall off the
  // paper at column -1.
  const int32_t w = p.page_width;
  // Most segments of a phase lie wholly above or below its band: they are
  // passed over here, as the clip would drop them, without going to it.
  const int32_t top = Held(p.band_top), bottom = Held(p.band_bottom);
  const bool landscape = s.orientation == kLandscape;
  for (size_t i = 0; i < n; ++i) {
    if (CheckCancel() == 0) return false;
    const PlotRecord r = PlotRecordAt(records + i);
    // Landscape: the record's y runs across the paper from the right, its
    // x along the paper.
    const int32_t y1 = landscape ? r.x1 : r.y1, y2 = landscape ? r.x2 : r.y2;
    if ((y1 < top && y2 < top) || (y1 > bottom && y2 > bottom)) continue;
    if (landscape) {
      RasterLine(w - r.y1 - off + s.origin_x_dots, y1, w - r.y2 - off + s.origin_x_dots, y2);
    } else {
      RasterLine(r.x1, y1, r.x2, y2);
    }
  }
  return true;
}

int CheckCancel() {
  // A plot asks after every record of every phase, and nearly always
  // nobody has typed: the question whether a key waits is the BIOS's
  // cheapest. Only a waiting key is looked at.
  if (!pc::bios::KeyWaiting()) return 1;
  pc::Regs r;
  r.ax = 0x0100;
  pc::Int86(0x16, r);
  if (r.zero()) return 1;
  if (r.ax == kCtrlCKey) {
    Plot.CancelFlag = 1;
    return 0;
  }
  pc::bios::ReadKey();
  return 1;
}

namespace {

// The dots of a clipped segment, stepped as the rasteriser's algorithm
// steps them, each handed to set(x, row).
template <typename SetDot>
void TraceSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SetDot set) {
  int32_t dx = x2 - x1, dy = y2 - y1;
  int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  int32_t sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int32_t x = x1, y = y1, error = 0;
  if (adx >= ady) {
    for (int32_t i = 0; i <= adx; ++i) {
      error += ady;
      if (error >= adx) {
        error -= adx;
        y += sy;
      }
      set(x, y);
      x += sx;
    }
  } else {
    for (int32_t i = 0; i <= ady; ++i) {
      error += adx;
      if (error >= ady) {
        error -= ady;
        x += sx;
      }
      set(x, y);
      y += sy;
    }
  }
}

// Dot i of a segment (i = 0 ... major) lies i steps along its longer axis
// and floor((i + 1) * minor / major) steps along its shorter: the times the
// error term has reached major by then. The loops below read that count off
// a 32.32 fixed-point sum of minor / major rounded up, which is exact for
// every dot while major * (major + 1) <= 2^32; no dot then waits on the
// decision of the one before.
constexpr int32_t kLongestExact = 65535;

uint64_t MinorStep(int32_t major, int32_t minor) {
  return major == 0 ? 0 : ((uint64_t(minor) << 32) + uint64_t(major) - 1) / uint64_t(major);
}

// The dots of a segment that lies wholly in the band. In the band's layout
// one axis moves the bit of a byte, and every eighth step the byte by
// `carry` (the LaserJet's x: 1; the Epson's rows: a row group); the other
// axis moves the byte by its stride. b1 is the bit axis's first
// coordinate, kSign its step (+1 or -1).
//
// The longer axis is the bit axis: dots one after another would fall into
// one byte, each or-ing of it waiting on the one before, so the dots are
// set in eight passes of every eighth dot, where each dot has a byte of its
// own. `base` is the byte of the shorter axis's start, `minor_stride` its
// step.
template <int kSign>
void TraceAlongBits(uint8_t* band, int32_t b1, int32_t carry, int32_t base, int32_t minor_stride,
                    int32_t major, int32_t minor) {
  // Straight along the bit axis, as most of a drawing's lines run: a
  // stretch of bits, a byte at a time.
  if (minor == 0) {
    const int32_t lo = kSign > 0 ? b1 : b1 - major, hi = kSign > 0 ? b1 + major : b1;
    const int32_t first = lo >> 3, last = hi >> 3;
    const uint8_t head = uint8_t(0xFFu >> (lo & 7));
    const uint8_t tail = uint8_t(0xFF00u >> ((hi & 7) + 1));
    if (first == last) {
      band[base + first * carry] |= uint8_t(head & tail);
      return;
    }
    band[base + first * carry] |= head;
    for (int32_t m = first + 1; m < last; ++m) band[base + m * carry] = 0xFF;
    band[base + last * carry] |= tail;
    return;
  }
  const uint64_t step = MinorStep(major, minor);
  for (int32_t j = 0; j < 8 && j <= major; ++j) {
    const int32_t b = b1 + kSign * j;
    const uint8_t mask = uint8_t(0x80u >> (b & 7));
    int32_t at = base + (b >> 3) * carry;
    uint64_t sum = step * uint64_t(j + 1);
    for (int32_t i = j; i <= major; i += 8) {
      band[at + int32_t(sum >> 32) * minor_stride] |= mask;
      sum += 8 * step;
      at += kSign * carry;
    }
  }
}

// The longer axis moves the byte by `major_stride` from `at`: every dot has
// a byte of its own.
template <int kSign>
void TraceAcrossBits(uint8_t* band, int32_t b1, int32_t carry, int32_t at, int32_t major_stride,
                     int32_t major, int32_t minor) {
  // Straight across: one bit all the way.
  if (minor == 0) {
    const uint8_t mask = uint8_t(0x80u >> (b1 & 7));
    at += (b1 >> 3) * carry;
    for (int32_t i = 0; i <= major; ++i) {
      band[at] |= mask;
      at += major_stride;
    }
    return;
  }
  const uint64_t step = MinorStep(major, minor);
  uint64_t sum = 0;
  for (int32_t i = 0; i <= major; ++i) {
    sum += step;
    const int32_t b = b1 + kSign * int32_t(sum >> 32);
    band[at + (b >> 3) * carry] |= uint8_t(0x80u >> (b & 7));
    at += major_stride;
  }
}

// A segment at exactly 45 degrees steps its row before its first dot and so
// ends one row beyond its end point, which may lie outside the band: such a
// dot is not set.
bool InBand(int32_t x, int32_t r) {
  return x >= 0 && x < Plot.page_width && r >= 0 && r < Plot.band_height + 16;
}

int32_t Sign(int32_t v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

}  // namespace

void RasterLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const PlotState& p = Plot;
  const ClipRectangle rows{0, Held(p.band_top), Held(p.page_width - 1), Held(p.band_bottom)};
  if ((RegionCode(rows, x1, y1) & RegionCode(rows, x2, y2)) != 0) return;
  if (ClipLine(rows, x1, y1, x2, y2) == 0) return;
  // The dots lie between the ends, except that a segment at 45 degrees ends
  // one row beyond its end. When all of that is in the band, the two
  // printers' dots are set in the band's own steps, unchecked: a plot is
  // millions of them. The clip gives the ends from left to right.
  const int32_t adx = std::abs(x2 - x1), ady = std::abs(y2 - y1), sy = Sign(y2 - y1);
  const int32_t beyond = adx == ady ? sy : 0;
  const int32_t top = p.band_top;
  const int32_t low = std::min(y1, y2 + beyond) - top, high = std::max(y1, y2 + beyond) - top;
  const bool inside = x1 <= x2 && x1 >= 0 && x2 < p.page_width && low >= 0 &&
                      high < p.band_height + 16 && std::max(adx, ady) <= kLongestExact;
  uint8_t* const band = p.BandBuffer;
  const int32_t r = y1 - top;
  if (inside && p.set_dot == SetDotLaser) {
    const int32_t row_bytes = p.bytes_per_row;
    if (adx >= ady) {
      TraceAlongBits<1>(band, x1, 1, r * row_bytes, sy * row_bytes, adx, ady);
    } else {
      TraceAcrossBits<1>(band, x1, 1, r * row_bytes, sy * row_bytes, ady, adx);
    }
  } else if (inside && p.set_dot == SetDotEpson) {
    const int32_t width = p.page_width;
    if (adx >= ady && sy >= 0) {
      TraceAcrossBits<1>(band, r, width, x1, 1, adx, ady);
    } else if (adx >= ady) {
      TraceAcrossBits<-1>(band, r, width, x1, 1, adx, ady);
    } else if (sy > 0) {
      TraceAlongBits<1>(band, r, width, x1, 1, ady, adx);
    } else {
      TraceAlongBits<-1>(band, r, width, x1, 1, ady, adx);
    }
  } else {
    TraceSegment(x1, y1, x2, y2, p.set_dot);
  }
}

void SetDotLaser(int32_t x, int32_t row) {
  int32_t r = row - Plot.band_top;
  if (!InBand(x, r)) return;
  Plot.BandBuffer[r * Plot.bytes_per_row + x / 8] |= uint8_t(0x80 >> (x % 8));
}

void SetDotEpson(int32_t x, int32_t row) {
  int32_t r = row - Plot.band_top;
  if (!InBand(x, r)) return;
  Plot.BandBuffer[r / 8 * Plot.page_width + x] |= uint8_t(0x80 >> (r % 8));
}

}  // namespace vexlo2
