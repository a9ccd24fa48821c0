// The shell's key loops: the tree pane and the file pane, the key reader
// that turns the pointing device into keys, and the file pane's cursor.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct DirNode;

// Key words of the shell (scan code high, character low).
namespace keys {
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kLowerV = 0x2F76;
}  // namespace keys

// 1 when the shell is to be rebuilt (new drive or filter), 0 on eXit.
int TreeLoop();
void FileListLoop(DirNode* dir, uint16_t* tree_key, int* continue_flag);
uint16_t ReadShellKey(bool in_file_list);

void FileCursorDown();
void FileCursorUp();
// Makes the first file current on the first line of a redrawn page.
void FirstFileCurrent(DirNode* dir);
// Redraws the page from the page top and puts the cursor on the entry at
// its row (fewer lines move it up); false when no line is left.
bool RedrawFilePage();

}  // namespace vexloadi
