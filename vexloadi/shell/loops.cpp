/*
 * Runs the shell's two nested key loops, the tree pane outside and the file pane inside, over a
 * tree built anew for each cycle. ShellCycle scans the directories, TreeLoop moves among them and
 * calls FileListLoop on Enter, and both get their keys from ReadShellKey, which also turns pointer
 * motion and buttons into keys. A key value of 0 ends a loop; the file loop hands it to the tree
 * loop when drive, filter or exit must end both. The cursor is the set of CurrentFile, PageTop and
 * cursor_row in FileList, which must change together.
 */
#include "vexloadi/shell/loops.h"

#include "pc/pc.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/file_ops.h"
#include "vexloadi/shell/screen.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/startup/startup.h"

namespace vexloadi {

namespace {

uint8_t Highlight() {
  return uint8_t(Startup.HighlightAttr);
}

// ClrScr clears only the selected window and fills it with the current attribute, so the pane and
// attribute have to be set first.
void ClearTreePane() {
  SelectTreePane();
  pc::con::TextAttr(kNormalAttr);
  pc::con::ClrScr();
}

// Scrolls the file pane one line up (or down), blank lines in attribute 0,
// as the BIOS scroll service does.
void ScrollFilePane(bool up) {
  pc::Regs r;
  // The high byte picks the direction and the low byte the number of lines: 0x0601 scrolls up by
  // one, 0x0701 down by one. BIOS corners count from 0, so rows 2 to 18 become 1 to 17, which are
  // the 17 lines of the pane.
  r.ax = uint16_t((up ? 0x06 : 0x07) << 8 | 1);
  r.bx = 0;
  r.cx = uint16_t((2 - 1) << 8 | (36 - 1));
  r.dx = uint16_t((18 - 1) << 8 | (79 - 1));
  pc::Int86(0x10, r);
}

// Fills the line that a scroll has left blank. It is written in the normal attribute, and the
// cursor functions highlight it afterwards.
void WriteFileLine(const FileEntry* entry, int row) {
  SelectFilePane();
  pc::con::TextAttr(kNormalAttr);
  pc::con::GotoXY(1, row);
  FormatFileLine(entry);
}

// The tree pane is selected again at the end because ShowFilePage writes in the other window while
// TreeLoop is still working in the tree.
void ShowCurrentNodeFiles() {
  ShowFilePage(FirstFile(Tree.current_node->files));
  SelectTreePane();
}

// Collects the tagged files from the first on (at most four) and views them.
int CollectTagged(DirNode* dir) {
  FirstFileCurrent(dir);
  int count = 0;
  while (FileList.CurrentFile != nullptr && count < 4) {
    if (FileList.CurrentFile->tagged) EntryFileName(FileList.CurrentFile, Shell.ViewNames[count++]);
    if (NextFile(FileList.CurrentFile) == nullptr) break;
    // After the fourth name the cursor stays on that file. With fewer tagged files the walk ends
    // on the last file of the list.
    if (count < 4) FileCursorDown();
  }
  return count;
}

// The pointing device as the shell reads it: a position of its own, (0, 0)
// at every key read, which the readings move; fine steps while it waits.
class ShellPointer {
 public:
  static constexpr int16_t kMoved = 0;
  static constexpr int16_t kSecondButton = 1;
  static constexpr int16_t kPickButton = 4;

  int16_t x = 0, y = 0;

  // Sets fine steps, then zeroes the position so that only motion from now on counts. The
  // digitizer and tablets are read once before that, and the values of this reading are thrown
  // away.
  void Begin() {
    int16_t code = 0;
    switch (Kind()) {
      case PointingDevice::kAdiDigitizer:
        SetDigitizerStep(100, 100);
        ReadDigitizer(&x, &y, &code, false);
        break;
      case PointingDevice::kTabletCom1:
      case PointingDevice::kTabletCom2:
        SetDigitizerStep(100, 100);
        ReadTablet(&x, &y, &code, false);
        break;
      default:
        SetMouseRange(-32767, -32767, 32767, 32767);
        SetMouseRatio(1, 1);
        break;
    }
    x = y = 0;
  }

  // Returns a button or motion code, or -1 if the device reported nothing. Only the mouse waits
  // for its button to be released; without that, one long click would be read as several keys.
  int16_t Read() {
    int16_t code = -1;
    switch (Kind()) {
      case PointingDevice::kAdiDigitizer:
        ReadDigitizer(&x, &y, &code, false);
        break;
      case PointingDevice::kTabletCom1:
      case PointingDevice::kTabletCom2:
        ReadTablet(&x, &y, &code, false);
        break;
      default:
        ReadMouse(&x, &y, &code);
        if (code == kSecondButton || code == kPickButton) AwaitRelease();
        break;
    }
    return code;
  }

  // Replaces the fine steps of Begin by coarser ones once the shell has its key, so each Begin
  // must be paired with an End.
  void End() {
    if (Kind() == PointingDevice::kMouse) {
      SetMouseRatio(24, 16);
    } else {
      SetDigitizerStep(10, 10);
    }
  }

  // The number of polls without a key before the file pane is refreshed: the third poll passes the
  // limit of 2, the 51st the limit of 50.
  int IdleLimit() const {
    PointingDevice kind = Kind();
    return kind == PointingDevice::kTabletCom1 || kind == PointingDevice::kTabletCom2 ? 2 : 50;
  }

 private:
  static PointingDevice Kind() { return Startup.PointingDeviceKind; }

  // A click counts once its button is let go; a key typed meanwhile ends
  // the wait and is thrown away.
  void AwaitRelease() {
    for (;;) {
      if (pc::bios::KeyWaiting()) {
        FlushKeys();
        return;
      }
      // Motion during the wait goes into copies, so dragging with the button held doesn't change
      // the position the shell sees.
      int16_t released_x = x, released_y = y, code = -1;
      ReadMouse(&released_x, &released_y, &code);
      if (code == 0) return;
    }
  }
};

}  // namespace

// The old current entry is drawn normally before it is replaced, so it must still exist when this
// is called.
void FirstFileCurrent(DirNode* dir) {
  HighlightFile(FileList.CurrentFile, FileList.cursor_row, kNormalAttr);
  FileList.CurrentFile = FileList.PageTop = FirstFile(dir->files);
  FileList.cursor_row = 1;
  ShowFilePage(FileList.PageTop);
  HighlightFile(FileList.CurrentFile, 1, Highlight());
}

// Rebuilds the cursor from PageTop and cursor_row alone, so CurrentFile may be out of date on
// entry. If the cursor was on row 5 and only 4 lines remain, the row becomes 4 and three steps
// from the top find its entry.
bool RedrawFilePage() {
  int lines = ShowFilePage(FileList.PageTop);
  if (lines == 0) {
    FileList.CurrentFile = nullptr;
    return false;
  }
  if (lines < FileList.cursor_row) FileList.cursor_row = lines;
  FileEntry* e = FileList.PageTop;
  for (int row = 1; row < FileList.cursor_row; ++row) e = NextFile(e);
  FileList.CurrentFile = e;
  HighlightFile(e, FileList.cursor_row, Highlight());
  return true;
}

void FileCursorDown() {
  FileEntry* current = FileList.CurrentFile;
  if (current == nullptr || NextFile(current) == nullptr) return;
  // The highlight is removed before a possible scroll, or the highlighted line would move up with
  // the text and stay marked one row higher.
  HighlightFile(current, FileList.cursor_row, kNormalAttr);
  FileList.CurrentFile = NextFile(current);
  if (FileList.cursor_row == kFilePaneRows) {
    // On the last row the cursor stays where it is and the page moves: its top advances by one
    // entry and just the new bottom line is written.
    FileList.PageTop = NextFile(FileList.PageTop);
    ScrollFilePane(true);
    WriteFileLine(FileList.CurrentFile, kFilePaneRows);
  } else {
    ++FileList.cursor_row;
  }
  HighlightFile(FileList.CurrentFile, FileList.cursor_row, Highlight());
}

void FileCursorUp() {
  FileEntry* current = FileList.CurrentFile;
  if (current == nullptr || PrevFile(current) == nullptr) return;
  HighlightFile(current, FileList.cursor_row, kNormalAttr);
  FileList.CurrentFile = PrevFile(current);
  if (FileList.cursor_row == 1) {
    // On the first row the new current file is the new top of the page as well, so the two stay
    // equal.
    FileList.PageTop = FileList.CurrentFile;
    ScrollFilePane(false);
    WriteFileLine(FileList.CurrentFile, 1);
  } else {
    --FileList.cursor_row;
  }
  HighlightFile(FileList.CurrentFile, FileList.cursor_row, Highlight());
}

// Waits for a key or a pointer action and returns it as a key code. The keyboard is asked first in
// each round. In the tree the pick button acts as Enter and the second button does nothing; in the
// file list they act as V and Enter.
uint16_t ReadShellKey(bool in_file_list) {
  ShellPointer pointer;
  pointer.Begin();
  const int idle_limit = pointer.IdleLimit();
  int polls = 0;
  bool files_shown = false;
  uint16_t key = 0;
  while (key == 0) {
    if (pc::bios::KeyWaiting()) {
      key = pc::bios::ReadKey();
      break;
    }
    switch (pointer.Read()) {
      case ShellPointer::kMoved:
        // Upward motion gives a positive y. It is cleared after each reading, so one movement
        // yields one key however far it went, and sideways motion yields none.
        if (pointer.y > 0) key = keys::kUp;
        if (pointer.y < 0) key = keys::kDown;
        pointer.y = 0;
        break;
      case ShellPointer::kSecondButton:
        if (in_file_list) key = keys::kEnter;
        break;
      case ShellPointer::kPickButton:
        key = in_file_list ? keys::kLowerV : keys::kEnter;
        break;
      default:
        break;
    }
    // Filling the file pane only after a pause keeps the tree cursor quick while keys follow each
    // other. The flag limits it to once per call, and the file list itself never needs it.
    if (key == 0 && !in_file_list && !files_shown && ++polls > idle_limit) {
      // The file pane follows the tree cursor as soon as the user pauses.
      ShowCurrentNodeFiles();
      files_shown = true;
    }
  }
  pointer.End();
  return key;
}

// Keeps the first visible node in top and the cursor line in row, with Tree.current_node as the
// selected one; the three must agree after every command. Returns 0 only after X, otherwise 1, as
// when a new drive or filter asks for another cycle.
int TreeLoop() {
  DirNode* top = Tree.root;
  Tree.current_node = top;
  int row = 1;
  ShowTreePage(top);
  HighlightNode(top, 1, Highlight());
  ShowCurrentNodeFiles();
  ShowPath();
  int result = 1;
  uint16_t key = 1;
  while (key != 0) {
    key = ReadShellKey(false);
    SelectTreePane();
    DirNode* current = Tree.current_node;
    switch (key) {
      case 0x1454:  // T
      case 0x1474:
        TagAllFiles(current, true);
        break;
      case 0x1655:  // U
      case 0x1675:
        TagAllFiles(current, false);
        break;
      case keys::kEnter:
        if (current->files != nullptr) {
          HighlightNode(current, row, kNormalAttr);
          // The file loop gets this loop's key and result. After a new drive, a new filter or X it
          // leaves 0 in key, and the tree is then not drawn again because it is about to be freed.
          FileListLoop(current, &key, &result);
          if (key == 0) break;
          ShowCurrentNodeFiles();
          HighlightNode(current, row, Highlight());
        }
        break;
      case 0x1F53:  // S
      case 0x1F73:
        SelectDrive(&key);
        break;
      case 0x2044:  // D
      case 0x2064: {
        DirNode* node = RemoveDirectory(current, &row);
        // If the removed node was on the first line, its predecessor becomes the top and the row
        // stays 1. Otherwise RemoveDirectory has lowered the row and the top remains.
        if (current == top) top = node;
        // The tree may now have one line less, and drawing the page alone could leave the old last
        // line on the screen.
        ClearTreePane();
        ShowTreePage(top);
        SelectNode(node, row);
        break;
      }
      case 0x2146:  // F
      case 0x2166:
        ChooseFileSpec(&key);
        break;
      case 0x2D58:  // X
      case 0x2D78:
        key = 0;
        result = 0;
        break;
      case 0x324D:  // M
      case 0x326D:
        MakeDirectory(current);
        ShowTreePage(top);
        HighlightNode(current, row, Highlight());
        break;
      case keys::kUp:
        if (current->previous == nullptr) break;
        HighlightNode(current, row, kNormalAttr);
        current = current->previous;
        // On row 1 the top is the current node, which was just found to have a predecessor, so the
        // top can move up without another test.
        if (row == 1) {
          top = top->previous;
          ShowTreePage(top);
        } else {
          --row;
        }
        SelectNode(current, row);
        break;
      case keys::kPgUp:
        if (current->previous == nullptr) break;
        HighlightNode(current, row, kNormalAttr);
        // The first press goes to the top of the page. Only from there does the page itself move,
        // by up to ten nodes and fewer near the root.
        if (row == 1) {
          for (int i = 0; i < 10 && current->previous != nullptr; ++i) current = current->previous;
          top = current;
          ShowTreePage(top);
        } else {
          current = top;
          row = 1;
        }
        SelectNode(current, row);
        break;
      case keys::kDown:
        if (current->next == nullptr) break;
        HighlightNode(current, row, kNormalAttr);
        current = current->next;
        if (row == kTreePaneRows) {
          top = top->next;
          ShowTreePage(top);
        } else {
          ++row;
        }
        SelectNode(current, row);
        break;
      case keys::kPgDn:
        if (current->next == nullptr) break;
        HighlightNode(current, row, kNormalAttr);
        // From the last row the current node becomes the first line of a new page, so one line of
        // context remains. The pane is cleared because the last page can be shorter than the one
        // before.
        if (row == kTreePaneRows) {
          row = 1;
          top = current;
          ClearTreePane();
          ShowTreePage(top);
        }
        while (row <= kTreePaneRows - 1 && current->next != nullptr) {
          current = current->next;
          ++row;
        }
        SelectNode(current, row);
        break;
      default:
        break;
    }
  }
  return result;
}

// Handles the keys of one directory's file list until Enter, an empty list or a command that ends
// the tree loop too. Commands may free the current entry, so its name is copied afresh on each
// pass and is still valid after the entry is gone.
void FileListLoop(DirNode* dir, uint16_t* tree_key, int* continue_flag) {
  SelectFilePane();
  FileList.CurrentFile = FileList.PageTop = FirstFile(dir->files);
  FileList.cursor_row = 1;
  HighlightFile(FileList.CurrentFile, 1, Highlight());
  uint16_t key = 1;
  uint16_t pending = 0;  // a key a command leaves to be handled next
  while (key != 0 && FileList.CurrentFile != nullptr) {
    char name[13];
    EntryFileName(FileList.CurrentFile, name);
    key = pending != 0 ? pending : ReadShellKey(true);
    pending = 0;
    bool may_empty = false;
    switch (key) {
      case keys::kUp:
        FileCursorUp();
        break;
      case keys::kDown:
        FileCursorDown();
        break;
      case keys::kPgUp:
        if (PrevFile(FileList.CurrentFile) == nullptr) break;
        HighlightFile(FileList.CurrentFile, FileList.cursor_row, kNormalAttr);
        if (FileList.cursor_row > 1) {
          FileList.CurrentFile = FileList.PageTop;
          FileList.cursor_row = 1;
        } else {
          // Going back 16 entries keeps the old first line as the last line of the new page: from
          // a top at entry 30 the new page runs from 14 to 30. Near the start it goes back fewer.
          for (int i = 0; i < kFilePaneRows - 1 && PrevFile(FileList.CurrentFile) != nullptr; ++i)
            FileList.CurrentFile = PrevFile(FileList.CurrentFile);
          FileList.PageTop = FileList.CurrentFile;
          ShowFilePage(FileList.PageTop);
        }
        HighlightFile(FileList.CurrentFile, FileList.cursor_row, Highlight());
        break;
      case keys::kPgDn:
        if (NextFile(FileList.CurrentFile) == nullptr) break;
        HighlightFile(FileList.CurrentFile, FileList.cursor_row, kNormalAttr);
        // From the last row the current file becomes the first line, then the walk below goes to
        // the end of that page: from entry 17 the page shows 17 to 33 and the cursor stops at 33
        // if there are that many.
        if (FileList.cursor_row == kFilePaneRows) {
          FileList.cursor_row = 1;
          FileList.PageTop = FileList.CurrentFile;
          ShowFilePage(FileList.PageTop);
        }
        while (FileList.cursor_row < kFilePaneRows && NextFile(FileList.CurrentFile) != nullptr) {
          FileList.CurrentFile = NextFile(FileList.CurrentFile);
          ++FileList.cursor_row;
        }
        HighlightFile(FileList.CurrentFile, FileList.cursor_row, Highlight());
        break;
      case 0x1454:  // T
      case 0x1474:
        TagFile(FileList.CurrentFile, FileList.cursor_row, true, true);
        // Tagging moves on to the next file through the ordinary Down handling, without waiting
        // for a key. On the last file this does nothing.
        pending = keys::kDown;
        break;
      case 0x1655:  // U
      case 0x1675:
        TagFile(FileList.CurrentFile, FileList.cursor_row, false, true);
        pending = keys::kDown;
        break;
      case keys::kEnter:
        key = 0;
        break;
      case 0x2F56:  // V
      case keys::kLowerV:
      case 0x2F16:  // Ctrl-V
        if (key == 0x2F16) {
          ViewSelection(CollectTagged(dir));
        } else {
          std::snprintf(Shell.ViewNames[0], sizeof Shell.ViewNames[0], "%s", name);
          ViewSelection(1);
        }
        ShowDiskSpace();
        ShowTagTotals();
        // The viewer may have deleted or renamed files, so the page and the cursor are rebuilt
        // from PageTop, and the list may even be empty now.
        RedrawFilePage();
        may_empty = true;
        break;
      case 0x2E43:  // C
      case 0x2E63:
        CopyCommand(dir, name, false);
        break;
      case 0x2E03:  // Ctrl-C
        CopyCommand(dir, name, true);
        break;
      case 0x2044:  // D
      case 0x2064:
        DeleteCommand(dir, name, false);
        may_empty = true;
        break;
      case 0x2004:  // Ctrl-D
        DeleteCommand(dir, name, true);
        may_empty = true;
        break;
      case 0x1352:  // R
      case 0x1372:
        // The new name may sort elsewhere in the list, so the returned entry is shown on the first
        // line instead of at its old row. It is null if the list became empty.
        FileList.CurrentFile = FileList.PageTop = RenameFile(name, FileList.CurrentFile, dir);
        FileList.cursor_row = 1;
        ShowFilePage(FileList.PageTop);
        HighlightFile(FileList.CurrentFile, 1, Highlight());
        may_empty = true;
        break;
      case 0x1E41:  // A
      case 0x1E61:
        if (FileList.CurrentFile->kind == kEntryDrawing) {
          AcadCommand(name);
        } else {
          PopupBox(8, "AutoCAD can only be", 4, "started with drawing files.", 4, 32);
          pc::bios::ReadKey();
          ClosePopup(32, 4);
        }
        break;
      case 0x2146:  // F
      case 0x2166:
        // If the user chose a filter the key is now 0, and passing it on ends this loop and the
        // tree's. Otherwise it still holds the F key's code and both go on. The drive command
        // works the same way.
        ChooseFileSpec(&key);
        *tree_key = key;
        break;
      case 0x1F53:  // S
      case 0x1F73:
        SelectDrive(&key);
        *tree_key = key;
        break;
      case 0x2D58:  // X
      case 0x2D78:
        key = 0;
        *tree_key = 0;
        *continue_flag = 0;
        break;
      default:
        break;
    }
    // Commands that remove entries put the replacement in PageTop, so null there means that the
    // last file is gone. Clearing dir->files makes Enter in the tree ignore this directory from
    // now on.
    if (may_empty && FileList.PageTop == nullptr) {
      dir->files = nullptr;
      FileList.CurrentFile = nullptr;
      key = 0;
    }
    // Popups and other commands may have left another window selected, so the file pane is chosen
    // again before the next key.
    SelectFilePane();
  }
  HighlightFile(FileList.CurrentFile, FileList.cursor_row, kNormalAttr);
}

// Builds the tree, runs the loops and frees the tree again, so no entry or node outlives a cycle.
// The return value is that of TreeLoop.
int ShellCycle(const char* directory_argument) {
  TitleScreen();
  // The tags live in entries that are made anew, so their totals start from 0. The filter isn't
  // reset, which is how a choice made in the last cycle takes effect in this one.
  FileList.TaggedCount = 0;
  FileList.TaggedBytes = 0;
  std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "\\");
  NewTreeRoot();
  char scan_path[81] = {char('A' + Startup.CurrentDrive - 1), ':', '\0'};
  Tree.PathPrefix[0] = '\0';
  bool flat = false;
  if (directory_argument != nullptr) {
    char argument[81];
    // FindStartDirectory gets its own copy of the argument and writes the path to scan over the
    // default, which is just the drive, such as "C:".
    std::snprintf(argument, sizeof argument, "%s", directory_argument);
    flat = FindStartDirectory(argument, scan_path) == 1;
    if (flat) FlatMode();
  }
  ScanDirectory(scan_path, flat);
  DrawShellFrame();
  ShowDiskSpace();
  DrawTreeConnectors();
  // MakeDirectory puts a backslash before a new name only when the depth isn't 0. The root node of
  // a flat tree can stand for a directory such as "\DWG", so it gets depth 1; for "\" it stays 0.
  if (flat && std::strlen(Shell.CurrentPath) > 1) Tree.root->depth = 1;
  ShowTagTotals();
  int result = TreeLoop();
  FreeTree();
  SetCursorVisible(true);
  return result;
}

void TitleScreen() {
  // The whole 80 by 25 screen is selected first, because a pane's window may still be active and
  // ClrScr would clear only that.
  pc::con::Window(1, 1, 80, 25);
  pc::con::TextAttr(7);
  pc::con::ClrScr();
  pc::con::GotoXY(34, 9);
  pc::con::CPuts("Vexlo! v4.0");
}

}  // namespace vexloadi
