// Slides: screen snapshots of vectors and filled polygons in the pixel grid
// of the screen they were made on. A slide is read from its file for every
// redraw, fitted to the current viewport like a drawing and drawn through
// the line output hook, so that it zooms, pans, turns in 3D and plots.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

// The header as read (both forms), after the byte-order correction.
struct SlideHeader {
  char id_text[18] = {};  // 17 bytes of the file, NUL-terminated here
  uint8_t type = 0;       // read, not used
  uint8_t level = 0;      // 1 or less: the old form; above 1: the newer form
  int16_t high_x = 0;
  int16_t high_y = 0;
  int32_t aspect_e7 = 0;  // newer form: the aspect ratio times 10,000,000
  double aspect = 0.0;    // old form: the aspect ratio itself
  int16_t fill = 0;       // hardware fill flag, read, not used
  uint16_t test_number = 0;
};

constexpr int kSlidePolygonVertices = 10;

// The vertices of the solid fill being read, already scaled.
struct SlidePolygonBuffer {
  int16_t count = 0;      // vertices seen, including those beyond the limit
  int16_t announced = 0;  // the count the opening record gives (not used)
  int32_t xy[kSlidePolygonVertices][2] = {};
};

constexpr uint32_t kSlideBufferBytes = 1024;

// Where the open slide's bytes come from: a DOS file read through a small
// buffer, or memory. Reads at or past the end give zeros.
struct SlideSource {
  bool open = false;
  uint16_t handle = 0;
  const uint8_t* memory = nullptr;
  uint32_t size = 0;
  uint32_t position = 0;  // the next byte to read
  // The bytes at hand: the file's from buffer_start on (the whole of the
  // memory, or what the buffer holds).
  const uint8_t* window = nullptr;
  uint32_t buffer_start = 0;
  uint32_t buffer_length = 0;
  uint8_t buffer[kSlideBufferBytes] = {};
};

// The open slide (one at a time; it belongs to the current viewport).
struct SlideState {
  SlideSource source;
  SlideHeader header;
  double aspect = 1.0;  // the slide aspect
  int16_t high_x = 0;
  int16_t high_y = 0;
  int32_t record_start = 0;
  int16_t swap = 0;  // nonzero: the file's words have the other byte order
  // Set at the end of the file, after a bad polygon, or when the header was
  // incomplete.
  int16_t stop = 0;
  // The header could not be read: the slide has no records.
  bool header_incomplete = false;
  // The colour of vectors: set only by colour records and kept from one
  // slide to the next.
  int16_t colour = 0;
  SlidePolygonBuffer polygon;
  // The last point in slide pixels, and the scaled start of the last vector
  // (a common-endpoint vector draws back to it).
  int16_t last_x = 32000;
  int16_t last_y = 32000;
  int32_t previous_x = 0;
  int32_t previous_y = 0;
  bool has_previous = false;

  // The state at program start (tests); an open file is not closed.
  void Reset() { *this = SlideState{}; }
};

extern SlideState Slide;

// The record kinds, by the high byte of a record's first word; any other
// high byte starts a vector of four 16-bit words.
enum class SlideRecord : uint8_t {
  kOffsetVector = 0xFB,
  kEnd = 0xFC,
  kSolidFill = 0xFD,
  kCommonEndpoint = 0xFE,
  kColour = 0xFF,
};
constexpr uint16_t kSlideEndWord = 0xFC00;
constexpr uint16_t kSlideTestNumber = 0x1234;

// Opens the slide and reads its header; with fit set, fits it into the
// current viewport in plan view. "Error opening slide" and false when the
// file cannot be opened: the viewport keeps its picture.
bool OpenSlide(const char* path, int fit);
// The same from bytes in memory (tests and the fuzzer); the bytes must stay
// until the slide is closed.
bool OpenSlideFromMemory(const uint8_t* bytes, uint32_t size, int fit);
void CloseSlide();
bool SlideIsOpen();

// Fits the slide's pixel grid into the current viewport.
void FitSlide();
// Clears the current viewport and draws the open slide into it; nothing
// when no slide is open.
void DrawSlideViewport();
// Draws every record of the open slide into the current viewport, until the
// end record, the end of the file, a bad polygon or a key that is waiting.
void DrawSlide();

void ReadSlideHeader();
// The next word (swapped when the file's byte order is the other one) and
// the next signed byte; 0 with the stop flag set at the end of the file.
uint16_t ReadSlideWord();
int8_t ReadSlideByte();

struct SlidePoint {
  int32_t x = 0;
  int32_t y = 0;
};
// A slide pixel scaled by the current viewport (offsets not yet applied).
SlidePoint ScaleSlidePoint(int32_t x, int32_t y);
// Draws between two scaled points: turned in 3D when the view is, then
// shifted by the viewport's offsets, in the slide colour.
void SlideVector(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The outline of a solid fill: each vertex to the next and the last back to
// the first.
void SlidePolygon(const SlidePolygonBuffer& buffer);

}  // namespace vexloadi
