// The client of the ADI display driver: finding and initialising it, one
// operation per packet kind, saving screen areas under pop-up boxes, and the
// LineOutput hook that every vector of a drawing goes through.
//
// Packet coordinates: DrawLine takes device dots of the graphics area (y up
// from its bottom edge); FillBox, QuerySaveSize, SaveArea, DrawFrameLine and
// ShowPointer take screen dots from the top-left corner (y down); DrawText
// takes a character column and row from the top-left corner.
#pragma once

#include "common/kinit.h"
#include "pc/pc.h"

namespace vexloadi {

#pragma pack(push, 1)
// Packets 29 and 30: the area saved under a pop-up box. It lives from
// SaveArea to RestoreArea, so that the area goes back with its own
// coordinates and buffer.
struct AreaPacket {
  int16_t pfunc = 0;
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  pc::FarPtr buffer = 0;  // offset word, then segment word; null: no buffer
  int32_t size = 0;
  int16_t flag = 0;  // set by the driver while it holds an area of its own
  int16_t unused[2] = {0, 0};
};
#pragma pack(pop)
static_assert(sizeof(AreaPacket) == 24);

// The routine that receives every vector of a drawing, in device dots.
using LineOutputRoutine = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);

struct DisplayDriver {
  uint16_t vector = 0x7A;  // the driver's interrupt
  pc::FarPtr handler = 0;  // the packet handler; null until initialised
  Kinit kinit;
  bool GraphicsActive = false;
  // Text rows at the top left to AutoCAD: 1 after initialisation inside it.
  int16_t AcadTopRows = 0;
  AreaPacket SaveAreaPacket;
  void* save_buffer = nullptr;
  uint32_t save_size = 0;
  LineOutputRoutine LineOutput = nullptr;

  // Back to the state before the driver was found (tests).
  void Reset() { *this = DisplayDriver{}; }
};

extern DisplayDriver Display;

// Finds and initialises the driver (inside AutoCAD: takes its parameters
// from VEXLOADI.PRM instead), or ends the program with exit code 1.
void InitDisplay(uint16_t vector, uint16_t config);
void TermDisplay();
// Whether InitDisplay has found the driver's packet handler.
bool DisplayStarted();
void GoText();
void GoGraphics();
void ClearGraphics();

// The LineOutput routine of the screen: clips to the current viewport.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
// What DrawLine does with a line that its caller has found wholly inside
// the current viewport (both ends within its edges), without looking.
void DrawLineInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);
void FillBox(int x1, int y1, int x2, int y2, int16_t colour);
void DrawText(const char* string, int column, int row, int16_t foreground, int16_t background,
              int16_t highlight);
// Not clipped: frames lie outside the viewports they surround.
void DrawFrameLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t colour);

// Bytes the driver needs to save the area into a buffer of ours.
int32_t QuerySaveSize(int x1, int y1, int x2, int y2);
// At most one area is saved at a time; saving another first puts the
// earlier one back.
void SaveArea(int x1, int y1, int x2, int y2);
void RestoreArea();

void ShowPointer(int x, int y);
void HidePointer();

// Fills kinit from VEXLOADI.PRM beside the program, or ends the program.
void ReadKinit();

}  // namespace vexloadi
