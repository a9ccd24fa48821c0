#include "vexloadi/viewer/slide.h"

#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/screen_layout.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/fit.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/geometry/vector.h"
#include "vexloadi/geometry/view.h"
#include "vexloadi/geometry/viewports.h"
#include "vexloadi/reactions.h"

namespace vexloadi {

SlideState Slide;

namespace {

constexpr uint32_t kShortHeaderBytes = 19;
constexpr uint32_t kNewHeaderBytes = 31;
constexpr uint32_t kOldHeaderBytes = 34;
constexpr uint32_t kRecordsPerKeyCheck = 16;

uint16_t Swap16(uint16_t w) {
  return uint16_t((w >> 8) | (w << 8));
}
int16_t Int16At(const uint8_t* p) {
  return int16_t(p[0] | (p[1] << 8));
}

void CloseSource() {
  SlideSource& s = Slide.source;
  if (s.open && s.memory == nullptr) pc::dos::Close(s.handle);
  s.open = false;
  s.memory = nullptr;
  s.window = nullptr;
  s.size = s.position = s.buffer_start = s.buffer_length = 0;
}

void SeekSlide(uint32_t position) {
  Slide.source.position = position;
}

// Fills the buffer from the file so that it holds the current position;
// false at the end of the file or when the file cannot be read.
bool FillBuffer() {
  SlideSource& s = Slide.source;
  uint32_t position = 0;
  s.buffer_start = s.position;
  s.buffer_length = 0;
  if (pc::dos::Seek(s.handle, int32_t(s.position), pc::dos::kSeekSet, &position) != pc::dos::kOk)
    return false;
  uint16_t want = uint16_t(std::min<uint32_t>(kSlideBufferBytes, s.size - s.position));
  uint16_t got = 0;
  if (pc::dos::Read(s.handle, s.buffer, want, &got) != pc::dos::kOk) return false;
  s.buffer_length = got;
  s.window = s.buffer;
  return got > 0;
}

// The next byte; false (and the stop flag) at the end of the file.
bool NextByte(uint8_t* byte) {
  SlideSource& s = Slide.source;
  uint32_t at = s.position - s.buffer_start;
  if (s.position >= s.buffer_start && at < s.buffer_length) {
    *byte = s.window[at];
    ++s.position;
    return true;
  }
  if (!s.open || s.position >= s.size || s.memory != nullptr) {
    Slide.stop = 1;
    return false;
  }
  {
    if (!FillBuffer()) {
      Slide.stop = 1;
      return false;
    }
  }
  *byte = s.buffer[s.position - s.buffer_start];
  ++s.position;
  return true;
}

// Reads count bytes on; those past the end read as zero. Returns the bytes
// that came from the file.
uint32_t ReadBytes(void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  std::memset(out, 0, count);
  int16_t stop = Slide.stop;
  uint32_t done = 0;
  while (done < count && NextByte(out + done)) ++done;
  Slide.stop = stop;
  return done;
}

// A slide aspect is the shape of the screen it was made on: a broken or
// missing one is taken from the pixel grid (square pixels).
bool UsableAspect(double aspect) {
  return std::isfinite(aspect) && aspect > 1e-6 && aspect < 1e6;
}

double DoubleAt(const uint8_t* p, bool reversed) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = reversed ? p[7 - i] : p[i];
  double d;
  std::memcpy(&d, b, sizeof d);
  return d;
}

void SetExtents(double max_x, double max_y) {
  Drawing.header.extents_min = {0.0, 0.0, 0.0};
  Drawing.header.extents_max = {max_x, max_y, 0.0};
}

bool Open(int fit) {
  ResetInsertFrames();
  SetExtents(0.0, 0.0);
  Slide.aspect = 1.0;
  ReadSlideHeader();
  if (fit) {
    FitView(0.0, 0.0, 1.0);
    FitSlide();
  }
  SetupView();
  return true;
}

// A 64-bit difference held to the 32 bits of the line output.
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Turns a scaled point in 3D when the view is not the plan view.
void Turn(int32_t& x, int32_t& y) {
  if (!CurrentView.View3DActive) return;
  double px = x, py = y;
  ProjectPoint(px, py, 0.0);
  x = TruncateToInt32(px);
  y = TruncateToInt32(py);
}

void Remember(const SlidePoint& start) {
  Slide.previous_x = start.x;
  Slide.previous_y = start.y;
  Slide.has_previous = true;
}

// A vector between two points in slide pixels; the last point becomes the
// start.
void DrawRecordVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Slide.last_x = x1;
  Slide.last_y = y1;
  SlidePoint a = ScaleSlidePoint(x1, y1), b = ScaleSlidePoint(x2, y2);
  SlideVector(a.x, a.y, b.x, b.y);
  Remember(a);
}

void SolidFillRecord() {
  int16_t x = int16_t(ReadSlideWord());
  int16_t y = int16_t(ReadSlideWord());
  if (Slide.stop) return;
  SlidePolygonBuffer& p = Slide.polygon;
  if (y < 0) {
    if (p.count == 0) {
      p.announced = int16_t(-int32_t(y));
      return;
    }
    if (p.count >= 3 && p.count <= kSlidePolygonVertices) {
      SlidePolygon(p);
    } else {
      pc::dos::Printf("Bad polygon definition.\n");
      Slide.stop = 1;
    }
    p.count = 0;
    return;
  }
  if (p.count < kSlidePolygonVertices) {
    SlidePoint v = ScaleSlidePoint(x, y);
    p.xy[p.count][0] = v.x;
    p.xy[p.count][1] = v.y;
  }
  // Held at one past the limit: a polygon that goes on is bad all the same.
  if (p.count <= kSlidePolygonVertices) ++p.count;
}

}  // namespace

bool SlideIsOpen() {
  return Slide.source.open;
}

bool OpenSlide(const char* path, int fit) {
  if (Slide.source.open) CloseSlide();
  uint16_t handle = 0;
  if (pc::dos::Open(path, pc::dos::kOpenRead, &handle) != pc::dos::kOk) {
    ReportError("Error opening slide");
    return false;
  }
  uint32_t size = 0;
  pc::dos::Seek(handle, 0, pc::dos::kSeekEnd, &size);
  SlideSource& s = Slide.source;
  s.open = true;
  s.handle = handle;
  s.memory = nullptr;
  s.window = nullptr;
  s.size = size;
  s.position = s.buffer_start = s.buffer_length = 0;
  return Open(fit);
}

bool OpenSlideFromMemory(const uint8_t* bytes, uint32_t size, int fit) {
  if (Slide.source.open) CloseSlide();
  SlideSource& s = Slide.source;
  s.open = true;
  s.memory = bytes;
  s.window = bytes;
  s.size = bytes == nullptr ? 0 : size;
  s.position = s.buffer_start = 0;
  s.buffer_length = s.size;
  return Open(fit);
}

void CloseSlide() {
  FreeInsertFrames();
  CloseSource();
}

void ReadSlideHeader() {
  Slide.header = SlideHeader{};
  Slide.swap = 0;
  Slide.stop = 0;
  Slide.header_incomplete = false;
  Slide.high_x = Slide.high_y = 0;
  uint8_t b[kOldHeaderBytes];
  SeekSlide(0);
  if (ReadBytes(b, kShortHeaderBytes) < kShortHeaderBytes) {
    Slide.stop = 1;
    Slide.header_incomplete = true;
    Slide.record_start = 0;
    return;
  }
  SeekSlide(0);
  SlideHeader& h = Slide.header;
  if (b[18] > 1) {
    ReadBytes(b, kNewHeaderBytes);
    std::memcpy(h.id_text, b, 17);
    h.type = b[17];
    h.level = b[18];
    uint16_t high_x = uint16_t(Int16At(b + 19)), high_y = uint16_t(Int16At(b + 21));
    h.aspect_e7 = int32_t(uint32_t(b[23]) | (uint32_t(b[24]) << 8) | (uint32_t(b[25]) << 16) |
                          (uint32_t(b[26]) << 24));
    uint16_t fill = uint16_t(Int16At(b + 27));
    h.test_number = uint16_t(Int16At(b + 29));
    if (h.test_number != kSlideTestNumber) {
      Slide.swap = 1;
      high_x = Swap16(high_x);
      high_y = Swap16(high_y);
      fill = Swap16(fill);
    }
    h.high_x = int16_t(high_x);
    h.high_y = int16_t(high_y);
    h.fill = int16_t(fill);
    Slide.aspect = double(h.aspect_e7) / 10000000.0;
    Slide.record_start = int32_t(kNewHeaderBytes);
  } else {
    ReadBytes(b, kOldHeaderBytes);
    std::memcpy(h.id_text, b, 17);
    h.type = b[17];
    h.level = b[18];
    // The old form has no test number: a slide from a machine of the other
    // byte order shows itself by a header that only makes sense reversed
    // (an aspect that is a number, near the shape of the pixel grid).
    auto word = [&](int at, bool reversed) {
      uint16_t w = uint16_t(Int16At(b + at));
      return int16_t(reversed ? Swap16(w) : w);
    };
    auto sensible = [&](bool reversed) {
      double aspect = DoubleAt(b + 23, reversed);
      int16_t hx = word(19, reversed), hy = word(21, reversed);
      if (!UsableAspect(aspect) || hx <= 0 || hy <= 0) return false;
      double shape = aspect / (double(hx) / hy);
      return shape > 0.2 && shape < 5.0;
    };
    if (!sensible(false) && sensible(true)) Slide.swap = 1;
    const bool swap = Slide.swap != 0;
    h.high_x = word(19, swap);
    h.high_y = word(21, swap);
    h.aspect = DoubleAt(b + 23, swap);
    h.fill = word(31, swap);
    Slide.aspect = h.aspect;
    Slide.record_start = int32_t(kOldHeaderBytes);
  }
  Slide.high_x = h.high_x;
  Slide.high_y = h.high_y;
  if (h.level > 1) SetExtents(Slide.high_x, Slide.high_y);
}

void FitSlide() {
  Viewport& v = CurrentViewport();
  double w = v.x1 - v.x0 - 2, h = v.y1 - v.y0 - 2;
  double a = Viewports.pixel_aspect > 0.0 && std::isfinite(Viewports.pixel_aspect)
                 ? Viewports.pixel_aspect
                 : 1.0;
  // An unused viewport, or a slide without a pixel grid: the plain fit
  // stays.
  if (!(w > 0.0) || !(h > 0.0) || Slide.high_x <= 0 || Slide.high_y <= 0) return;
  double aspect = UsableAspect(Slide.aspect) ? Slide.aspect : double(Slide.high_x) / Slide.high_y;
  // The shape of the viewport in the units the slide aspect is given in.
  double r = w / h * a;
  if (Slide.high_x == w && Slide.high_y == h && aspect == r) return;
  double sx = w / Slide.high_x, sy = h / Slide.high_y;
  if (r >= aspect)
    sx = aspect / r * sx;
  else
    sy = r / aspect * sy;
  v.scale_x = v.initial_scale_x = sx;
  v.scale_y = v.initial_scale_y = sy;
  v.initial_offset_x -= 1;
  v.initial_offset_y -= 1;
  v.offset_x = v.initial_offset_x;
  v.offset_y = v.initial_offset_y;
}

uint16_t ReadSlideWord() {
  const SlideSource& s = Slide.source;
  uint32_t at = s.position - s.buffer_start;
  if (s.position >= s.buffer_start && at + 2 <= s.buffer_length && at + 2 > at) {
    uint16_t w = uint16_t(s.window[at] | (s.window[at + 1] << 8));
    Slide.source.position += 2;
    return Slide.swap ? Swap16(w) : w;
  }
  uint8_t lo = 0, hi = 0;
  if (!NextByte(&lo) || !NextByte(&hi)) return 0;
  uint16_t w = uint16_t(lo | (hi << 8));
  return Slide.swap ? Swap16(w) : w;
}

int8_t ReadSlideByte() {
  uint8_t b = 0;
  if (!NextByte(&b)) return 0;
  return int8_t(b);
}

SlidePoint ScaleSlidePoint(int32_t x, int32_t y) {
  const Viewport& v = CurrentViewport();
  return {TruncateToInt32(v.scale_x * x), TruncateToInt32(v.scale_y * y)};
}

void SlideVector(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (Display.LineOutput == nullptr) return;
  Turn(x1, y1);
  Turn(x2, y2);
  const Viewport& v = CurrentViewport();
  Display.LineOutput(Clamp32(int64_t(x1) - v.offset_x), Clamp32(int64_t(y1) - v.offset_y),
                     Clamp32(int64_t(x2) - v.offset_x), Clamp32(int64_t(y2) - v.offset_y),
                     Slide.colour);
}

void SlidePolygon(const SlidePolygonBuffer& buffer) {
  int n = std::min<int>(buffer.count, kSlidePolygonVertices);
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    SlideVector(buffer.xy[i][0], buffer.xy[i][1], buffer.xy[j][0], buffer.xy[j][1]);
  }
}

void DrawSlideViewport() {
  if (!Slide.source.open) return;
  ClearViewport(Viewports.current_index);
  DrawSlide();
}

void DrawSlide() {
  if (!Slide.source.open || Slide.header_incomplete) return;
  SeekSlide(uint32_t(Slide.record_start));
  Slide.stop = 0;
  Slide.last_x = Slide.last_y = 32000;
  Slide.has_previous = false;
  // A polygon left open by an earlier drawing that a key stopped belongs to
  // that drawing.
  Slide.polygon.count = 0;
  for (uint32_t record = 0;; ++record) {
    uint16_t w = ReadSlideWord();
    if (w == kSlideEndWord || Slide.stop) break;
    // The keyboard is looked at every few records: a key still stops the
    // drawing within microseconds, and asking costs more than a record.
    if (record % kRecordsPerKeyCheck == 0 && pc::bios::KeyWaiting()) break;
    const int8_t low = int8_t(w & 0xFF);
    switch (w >> 8) {
      case uint8_t(SlideRecord::kOffsetVector): {
        int32_t dy1 = ReadSlideByte(), dx2 = ReadSlideByte(), dy2 = ReadSlideByte();
        if (Slide.stop) break;
        int32_t x = Slide.last_x, y = Slide.last_y;
        // Slide pixels are 16-bit: a broken file's sums wrap as they would.
        DrawRecordVector(int16_t(x + low), int16_t(y + dy1), int16_t(x + dx2), int16_t(y + dy2));
        break;
      }
      case uint8_t(SlideRecord::kEnd):
        break;
      case uint8_t(SlideRecord::kSolidFill):
        SolidFillRecord();
        break;
      case uint8_t(SlideRecord::kCommonEndpoint): {
        int32_t dy = ReadSlideByte();
        if (Slide.stop) break;
        Slide.last_x = int16_t(Slide.last_x + low);
        Slide.last_y = int16_t(Slide.last_y + dy);
        SlidePoint p = ScaleSlidePoint(Slide.last_x, Slide.last_y);
        // Before any vector there is nothing to draw back to: the point
        // only starts the chain.
        if (Slide.has_previous) SlideVector(p.x, p.y, Slide.previous_x, Slide.previous_y);
        Remember(p);
        break;
      }
      case uint8_t(SlideRecord::kColour):
        Slide.colour = int16_t(w & 0xFF);
        break;
      default: {
        int16_t y1 = int16_t(ReadSlideWord()), x2 = int16_t(ReadSlideWord()),
                y2 = int16_t(ReadSlideWord());
        if (Slide.stop) break;
        DrawRecordVector(int16_t(w), y1, x2, y2);
        break;
      }
    }
    if (Slide.stop) break;
  }
}

}  // namespace vexloadi
