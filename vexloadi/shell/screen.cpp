/*
 * Draws the shell's fixed text screen and the boxes that pop up over it, through console calls
 * whose coordinates count from 1 inside the current window. PopupBox and ClosePopup work as a pair
 * through Shell.popup_cells and Shell.popup_left: the first saves the cells it covers, the second
 * puts them back. ClosePopup sets no window, so the next output has to choose its own.
 */
#include "vexloadi/shell/screen.h"

#include "pc/pc.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

namespace {

constexpr uint8_t kFrameAttr = 0x04;    // red on black
constexpr uint8_t kLabelAttr = 0x0E;    // yellow
constexpr uint8_t kBoxAttr = 0x34;      // red on cyan
constexpr uint8_t kBoxTextAttr = 0x3E;  // yellow on cyan
constexpr uint8_t kBoxValueAttr = 0x3F;

struct Label {
  int column, row;
  const char* text;
};

constexpr Label kLabels[] = {
    {9, 1, "Directory Tree"},
    {41, 1, "Name"},
    {53, 1, "Size"},
    {63, 1, "Date"},
    {73, 1, "Time"},
    {4, 14, "Filespec:"},
    {4, 16, "Current Disk Drive:"},
    {7, 17, "Free Space:"},
    {7, 18, "Used Space:"},
    {50, 19, "Vexlo! Commands"},
    {4, 20, "Tagged Files"},
    {7, 21, "Number    :"},
    {7, 22, "Byte Count:"},
    {4, 24, "Path:"},
    {37, 20, "Copy    Delete   View   Tag     Filespec"},
    {36, 21, "^Copy   ^Delete  ^View   Untag   \x18\x19 RETURN"},
    {37, 22, "Rename  Makedir  Select drive   eXit  Acad"},
};

void PutAt(int column, int row, char c) {
  pc::con::GotoXY(column, row);
  pc::con::PutCh(c);
}

void Repeat(int column, int row, char c, int count) {
  pc::con::GotoXY(column, row);
  for (int i = 0; i < count; ++i) pc::con::PutCh(c);
}

void FrameSides(int row) {
  PutAt(1, row, '\xBA');
  PutAt(34, row, '\xB3');
  PutAt(80, row, '\xBA');
}

// Fills columns 2 to last_column and puts the junction one further: 33 ends on the divider at
// column 34, 79 on the right border at column 80.
void Separator(int row, int last_column, char right) {
  PutAt(1, row, '\xC7');
  Repeat(2, row, '\xC4', last_column - 1);
  PutAt(last_column + 1, row, right);
}

}  // namespace

void DrawShellFrame() {
  SetCursorVisible(false);
  pc::con::Window(1, 1, 80, 25);
  pc::con::TextAttr(kFrameAttr);
  pc::con::ClrScr();
  PutAt(1, 1, '\xC9');
  Repeat(2, 1, '\xCD', 78);
  PutAt(80, 1, '\xBB');
  for (int row = 2; row <= 23; ++row) FrameSides(row);
  PutAt(1, 24, '\xC8');
  Repeat(2, 24, '\xCD', 78);
  PutAt(80, 24, '\xBC');
  // The bottom border reaches row 25 by an inserted line, so that nothing
  // is ever written into the screen's last cell and the screen never scrolls.
  pc::con::GotoXY(1, 2);
  // Rows 2 to 24 move down one and row 2 comes up blank, so its sides are drawn again. Separators
  // and labels must follow, since their rows are the final ones.
  pc::con::InsLine();
  FrameSides(2);
  Separator(13, 33, '\xB4');
  Separator(15, 33, '\xB4');
  Separator(19, 79, '\xB6');
  Separator(23, 79, '\xB6');
  PutAt(34, 1, '\xD1');
  PutAt(34, 19, '\xC5');
  PutAt(34, 23, '\xC1');

  pc::con::TextAttr(kLabelAttr);
  for (const Label& label : kLabels) {
    pc::con::GotoXY(label.column, label.row);
    pc::con::CPuts(label.text);
  }
  pc::con::TextAttr(kNormalAttr);
  PutAt(24, 16, char('A' + Startup.CurrentDrive - 1));
  pc::con::GotoXY(14, 14);
  pc::con::CPuts(FilterText());
}

void ShowPath() {
  pc::con::Window(10, 24, 79, 24);
  pc::con::TextAttr(kNormalAttr);
  // The clear also removes the divider that the frame leaves at column 34 of this row.
  pc::con::ClrScr();
  pc::con::CPuts(Shell.CurrentPath);
  SelectTreePane();
  ShowPathTitle();
}

void ShowPathTitle() {
  char path[84];
  std::snprintf(path, sizeof path, "%c:%s", char('A' + Startup.CurrentDrive - 1),
                Shell.CurrentPath);
  pc::dos::ShowHostTitle(path);
}

void PopupBox(int col1, const char* text1, int col2, const char* text2, int rows, int width) {
  int left = (80 - width) / 2;
  int right = left + width;
  int top = 7;
  int bottom = top + rows;
  // Both edges count, so the area is width + 1 by rows + 1 cells of two bytes, character and
  // attribute: width 40 covers columns 20 to 60, which is 41.
  Shell.popup_cells = static_cast<uint8_t*>(pc::dos::Alloc(size_t((width + 1) * (rows + 1) * 2)));
  if (Shell.popup_cells == nullptr) FatalOutOfMemory();
  Shell.popup_left = left;
  pc::con::GetText(left, top, right, bottom, Shell.popup_cells);

  pc::con::Window(left, top, right, bottom);
  pc::con::TextAttr(kBoxAttr);
  Repeat(1, 1, '\xCD', width + 1);
  PutAt(1, 1, '\xC9');
  PutAt(width + 1, 1, '\xBB');
  for (int row = 2; row < rows; ++row) {
    PutAt(1, row, '\xBA');
    Repeat(2, row, ' ', width - 1);
    PutAt(width + 1, row, '\xBA');
  }
  // The legend has 15 characters, so width 40 gives n = 12 and 1 + 12 + 15 + 12 + 1 = 41 cells,
  // the full border. The window has one more row below, so writing the last corner does not scroll
  // the box.
  int n = (width - 16) / 2;
  pc::con::GotoXY(1, rows);
  pc::con::PutCh('\xC8');
  for (int i = 0; i < n; ++i) pc::con::PutCh('\xCD');
  pc::con::CPuts(" ESC to Cancel ");
  for (int i = 0; i < n; ++i) pc::con::PutCh('\xCD');
  pc::con::PutCh('\xBC');

  pc::con::Window(left, top, right - 2, bottom);
  pc::con::TextAttr(kBoxTextAttr);
  pc::con::GotoXY(col1, 2);
  pc::con::CPuts(text1);
  pc::con::GotoXY(col2, 3);
  pc::con::CPuts(text2);
  pc::con::TextAttr(kBoxValueAttr);
  pc::con::GotoXY(col1 + int(std::strlen(text1)) + 1, 2);
  SetCursorVisible(true);
}

// width and rows must be the ones given to PopupBox, since only the left column is remembered.
void ClosePopup(int width, int rows) {
  SetCursorVisible(false);
  if (Shell.popup_cells != nullptr) {
    pc::con::PutText(Shell.popup_left, 7, Shell.popup_left + width, 7 + rows, Shell.popup_cells);
    pc::dos::Free(Shell.popup_cells);
    Shell.popup_cells = nullptr;
  }
  pc::con::TextAttr(kNormalAttr);
}

bool AskYes() {
  // Keys without a character, such as the arrows, have a zero low byte and count as no.
  return std::toupper(pc::bios::ReadKey() & 0xFF) == 'Y';
}

}  // namespace vexloadi
