/*
 * Carries out the shell's and the viewer's file commands: they ask for what they need, make the
 * DOS call, and then change the tree's file lists and tag totals to match the disk. CopyCommand
 * and DeleteCommand walk the current directory through FileList.CurrentFile, for one file or for
 * the tagged ones, while the Viewer functions handle a single file without popups. Typed text for
 * the popups comes through EditLine. Shell.CurrentPath has to name the current directory when a
 * command starts; FindDirNode borrows it as a work area and puts it back.
 */
#include "vexloadi/shell/file_ops.h"

#include "common/text.h"
#include "pc/pc.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/loops.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/screen.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/handoff.h"
#include "vexloadi/viewer/menu.h"

namespace vexloadi {

namespace {

void UpperCase(char* s) {
  for (; *s != '\0'; ++s) *s = char(std::toupper(uint8_t(*s)));
}

char CurrentDriveLetter() {
  return char('A' + Startup.CurrentDrive - 1);
}

// The last name of the current path, or a backslash for the root.
const char* LastPathName() {
  const char* last = std::strrchr(Shell.CurrentPath, '\\');
  return last == nullptr || last[1] == '\0' ? "\\" : last + 1;
}

// Shows a message of the line editor and waits for a key.
void EditMessage(const char* box_text, const char* prompt_text, int position, int column,
                 bool in_box) {
  // In a popup, position is the row; at the prompt it goes to PromptText and column is not used.
  if (in_box) {
    pc::con::GotoXY(column, position);
    pc::con::ClrEol();
    pc::con::CPuts(box_text);
  } else {
    PromptText(prompt_text, position);
  }
  pc::bios::ReadKey();
}

// A name as DOS would take it apart and put it together again: at most
// eight characters, a period and at most three, none of the characters DOS
// refuses in a name.
bool IsPlainDosName(const char* text) {
  const char* dot = std::strchr(text, '.');
  // PLAN.DWG passes with a name length of 4; .DWG fails with 0, and A.B.C fails on its second
  // period.
  size_t name_length = dot != nullptr ? size_t(dot - text) : std::strlen(text);
  if (name_length == 0 || name_length > 8) return false;
  if (dot != nullptr && (std::strlen(dot + 1) > 3 || std::strchr(dot + 1, '.') != nullptr))
    return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (uint8_t(*c) < 0x20 || std::strchr("\\/:*?\"<>|+=;,[] ", *c) != nullptr) return false;
  }
  return true;
}

// Changes to a typed path "X:\DIR" and back, leaving every drive's current
// directory as it was; the directory as DOS resolves it, without drive, in
// resolved (65 bytes) when it exists.
bool ResolveDirectory(const char* path, char* resolved) {
  uint8_t drive = uint8_t(std::toupper(uint8_t(path[0])) - 'A' + 1);
  char saved[68] = "\\";
  // DOS gives the path without its leading backslash, hence the one already in the buffer. It is
  // read before the change, as it is what the way back needs.
  if (pc::dos::GetCurrentDirectory(drive, saved + 1) != pc::dos::kOk) return false;
  if (pc::dos::ChangeDirectory(path) != pc::dos::kOk) return false;
  char current[68] = "\\";
  pc::dos::GetCurrentDirectory(drive, current + 1);
  std::snprintf(resolved, 65, "%s", current);
  char back[72];
  std::snprintf(back, sizeof back, "%c:%s", char('A' + drive - 1), saved);
  pc::dos::ChangeDirectory(back);
  return true;
}

// The destination typed for a copy resolves to the current directory.
bool IsCurrentDirectory(const char* destination) {
  if (std::toupper(uint8_t(destination[0])) != CurrentDriveLetter()) return false;
  char resolved[65];
  if (!ResolveDirectory(destination, resolved)) return false;
  // Compares after DOS has resolved the path, so that C:\A\..\B is recognised as C:\B.
  return std::strcmp(resolved, Shell.CurrentPath) == 0;
}

// Asks the cancel question of a tagged copy or delete when a key waits.
bool CancelAsked(int column, const char* question) {
  if (!pc::bios::KeyWaiting()) return false;
  // The waiting key is taken out first, or it would answer the question.
  pc::bios::ReadKey();
  PopupBox(column, question, 5, "", 4, 32);
  bool yes = AskYes();
  ClosePopup(32, 4);
  return yes;
}

void ReturnToStartDirectory() {
  const char* start = Startup.StartDirectory;
  if (start == nullptr || start[0] == '\0') return;
  // Changing the directory of a drive does not make that drive current in DOS, so the drive is set
  // first.
  if (start[1] == ':') pc::dos::SetCurrentDrive(uint8_t(std::toupper(uint8_t(start[0])) - 'A' + 1));
  pc::dos::ChangeDirectory(start);
}

}  // namespace

// Returns the length of the entry, or 0 when it was cancelled, left empty or refused. The buffer
// needs max_length + 1 bytes and may still hold text after a 0, so callers go by the count.
int EditLine(char* buffer, int max_length, int position, int column, EditMode mode, bool in_box) {
  std::memset(buffer, 0, size_t(max_length) + 1);
  int count = 0;
  if (mode == EditMode::kPath)
    count = std::snprintf(buffer, size_t(max_length) + 1, "%c:\\", CurrentDriveLetter());
  for (;;) {
    if (in_box) {
      pc::con::GotoXY(column, position);
      pc::con::ClrEol();
      pc::con::CPuts(buffer);
    } else {
      PromptText(buffer, position);
    }
    // The low byte is the character; a key without one gives 0 and ends in the beep.
    int c = std::toupper(pc::bios::ReadKey() & 0xFF);
    if (c == 8) {
      if (count > 0) buffer[--count] = '\0';
    } else if (c == 13) {
      break;
    } else if (c == 27) {
      count = 0;
      break;
    } else if (c != 0 && count < max_length) {
      buffer[count++] = char(c);
    } else {
      Beep();
    }
  }
  if (count == 0) return 0;
  if (mode == EditMode::kPath) {
    if (count < 2 || buffer[1] != ':') {
      EditMessage("Pathname must have a drive designator <Drive:>",
                  "Pathname must have a drive designator <Drive:>", position, column, in_box);
      return 0;
    }
    if (count > 3 && buffer[count - 1] == '\\') buffer[--count] = '\0';
    if (count == 2 && count < max_length) buffer[count++] = '\\';
    char resolved[65];
    if (!ResolveDirectory(buffer, resolved)) {
      EditMessage("Invalid Pathname!", "Invalid Pathname!  Press a key", position, column, in_box);
      return 0;
    }
    return count;
  }
  if (!IsPlainDosName(buffer)) {
    EditMessage("Invalid Name!", "Invalid Name!  Press a key", position, column, in_box);
    return 0;
  }
  return count;
}

void CopyTargetName(const char* source, const char* destination, const char* name,
                    char* target_name) {
  // A copy keeps its source's host name, which may have another DOS name in
  // the destination than here; a destination DOS cannot name is left to
  // fail as a copy.
  if (pc::dos::CopyName(source, destination, target_name) != pc::dos::kOk)
    std::snprintf(target_name, 13, "%s", name);
}

// Tests by opening: a file that cannot be opened for reading counts as absent.
bool FileExists(const char* path) {
  uint16_t handle = 0;
  if (pc::dos::Open(path, pc::dos::kOpenRead, &handle) != pc::dos::kOk) return false;
  pc::dos::Close(handle);
  return true;
}

CopyResult CopyFile(const char* source, const char* destination) {
  // The source is opened first, so that a source that has gone never costs
  // the destination its old contents.
  uint16_t in = 0, out = 0;
  if (pc::dos::Open(source, pc::dos::kOpenRead, &in) != pc::dos::kOk)
    return CopyResult::kFailedUntouched;
  if (pc::dos::Create(destination, 0, &out) != pc::dos::kOk) {
    pc::dos::Close(in);
    return CopyResult::kFailedUntouched;
  }
  // Create has emptied the old file, so a failure from here on is reported as kFailedWritten.
  uint32_t free_bytes = pc::dos::CoreFreeMemory();
  uint16_t size = uint16_t(free_bytes < 32767 ? free_bytes : 32767);
  // With a size of 0 the first read would bring nothing and pass for the end of the file.
  if (size == 0) size = 1;
  auto* buffer = static_cast<uint8_t*>(pc::dos::Alloc(size));
  if (buffer == nullptr) FatalOutOfMemory();
  bool ok = true;
  for (;;) {
    uint16_t got = 0, put = 0;
    if (pc::dos::Read(in, buffer, size, &got) != pc::dos::kOk) {
      ok = false;
      break;
    }
    if (got == 0) break;
    // A full disk shows as fewer bytes written, without an error.
    if (pc::dos::Write(out, buffer, got, &put) != pc::dos::kOk || put != got) {
      ok = false;
      break;
    }
  }
  uint16_t date = 0, time = 0;
  // Both calls take handles, so the stamp is copied before the files are closed, and after the
  // last write so that writing does not renew it.
  if (ok && pc::dos::GetFileTime(in, &date, &time) == pc::dos::kOk)
    pc::dos::SetFileTime(out, date, time);
  // The part copied is deleted while it is still open: the destination
  // keeps what it held before. A copy whose close fails is gone as well.
  if (!ok) pc::dos::Delete(destination);
  if (pc::dos::Close(out) != pc::dos::kOk) ok = false;
  if (pc::dos::Close(in) != pc::dos::kOk) ok = false;
  pc::dos::Free(buffer);
  return ok ? CopyResult::kCopied : CopyResult::kFailedWritten;
}

// Returns 1 for copied, 0 for failed and 2 for a file the user chose to keep. CopyCommand stops on
// 0 but goes on after 2.
int CopyOneFile(const char* source, const char* destination, const char* name, int replace_all) {
  if (replace_all == 0 && FileExists(destination)) {
    PopupBox(21, "File already exists:", 25, "Overwrite (Y/N):", 4, 72);
    pc::con::CPuts(name);
    pc::con::GotoXY(41, 3);
    // Keys typed during an earlier copy must not answer the question.
    FlushKeys();
    bool yes = AskYes();
    ClosePopup(72, 4);
    if (!yes) return 2;
  }
  CopyResult result = CopyFile(source, destination);
  if (result == CopyResult::kCopied) return 1;
  Beep();
  PopupBox(18, "Copy Error: Disk Full or Access Denied", 32, name, 4, 72);
  pc::bios::ReadKey();
  ClosePopup(72, 4);
  return 0;
}

bool AskCopyTarget(char* destination, const char* what) {
  PopupBox(3, "Copy:", 5, "To:", 4, 72);
  pc::con::CPuts(what);
  int count = EditLine(destination, 62, 3, 9, EditMode::kPath, true);
  bool usable = count > 0;
  if (usable && IsCurrentDirectory(destination)) {
    // One popup is closed before the next opens, so the close at the end fits either case.
    ClosePopup(72, 4);
    PopupBox(29, "Can't copy a file", 32, "onto itself.", 4, 72);
    pc::bios::ReadKey();
    usable = false;
  }
  // The directory ends in a backslash from here on, ready for a file name: C:\DWG becomes C:\DWG\.
  // The root, three characters long, already has one.
  if (usable && count > 3) std::strcat(destination, "\\");
  ClosePopup(72, 4);
  return usable;
}

// Returns 1 for Y, 0 for N and -1 for another key, which callers take as a cancel. For kDelete, 1
// means ask before each file; for kReplace it means overwrite without asking.
int AskConfirmAll(ConfirmWhat which) {
  FlushKeys();
  if (which == ConfirmWhat::kDelete)
    PopupBox(8, "Confirm delete for", 5, "each tagged file? (Y/N):", 4, 32);
  else
    PopupBox(6, "Automatically replace", 6, "existing files? (Y/N):", 4, 32);
  pc::con::GotoXY(29, 3);
  int key = std::toupper(pc::bios::ReadKey() & 0xFF);
  ClosePopup(32, 4);
  if (key == 'Y') return 1;
  if (key == 'N') return 0;
  return -1;
}

DirNode* FindDirNode(const char* path, DirNode* current) {
  if (std::toupper(uint8_t(path[0])) != CurrentDriveLetter() || path[1] != ':') return nullptr;
  char wanted[81];
  std::snprintf(wanted, sizeof wanted, "%s", path + 2);
  size_t length = std::strlen(wanted);
  if (length > 1) wanted[length - 1] = '\0';
  DirNode* found = nullptr;
  for (DirNode* node = Tree.root; node != nullptr && found == nullptr; node = node->next) {
    // Shell.CurrentPath is the work area: it starts as the prefix, and NodePath completes it for
    // the node.
    std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "%s", Tree.PathPrefix);
    NodePath(node);
    if (std::strcmp(Shell.CurrentPath, wanted) == 0) found = node;
  }
  // The loop has left another node's path here, so the current one's is put back.
  std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "%s", Tree.PathPrefix);
  NodePath(current);
  return found;
}

void CopyCommand(DirNode* dir, const char* name, bool tagged) {
  char destination[kPathBytes];
  if (!AskCopyTarget(destination, tagged ? "TAGGED FILES" : name)) return;
  // Null when the destination is not in the tree; AddEntryToDir then lists nothing.
  DirNode* destination_node = FindDirNode(destination, dir);
  char prefix[kPathBytes];
  BuildDirPath(prefix, "", 0);
  int replace_all = 0;
  if (tagged) {
    replace_all = AskConfirmAll(ConfirmWhat::kReplace);
    if (replace_all < 0) return;
    // A tagged copy runs through the whole directory, wherever the cursor was.
    FirstFileCurrent(dir);
  }
  while (FileList.CurrentFile != nullptr) {
    FileEntry* current = FileList.CurrentFile;
    bool stop = false;
    if (!tagged || current->tagged) {
      char file_name[13], target_name[13], source[96], target[96];
      EntryFileName(current, file_name);
      std::snprintf(source, sizeof source, "%s%s", prefix, file_name);
      CopyTargetName(source, destination, file_name, target_name);
      std::snprintf(target, sizeof target, "%s%s", destination, target_name);
      int r = CopyOneFile(source, target, target_name, replace_all);
      if (r == 1) AddEntryToDir(destination_node, current, target_name);
      if (r == 0) stop = true;
      ShowDiskSpace();
    }
    // At the last file the loop ends with the cursor still on it.
    if (NextFile(FileList.CurrentFile) == nullptr) break;
    FileCursorDown();
    // A single copy also moves the cursor down one file before it ends.
    if (stop || !tagged) break;
    if (CancelAsked(6, "Cancel copy? (Y/N): ")) break;
  }
}

// Returns 1 when the file is gone and 0 when the user declined or DOS refused. The list is left to
// the caller.
int DeleteOneFile(const char* name, int confirm) {
  if (confirm) {
    PopupBox(6, "Delete:", 9, "Y/N:", 4, 32);
    pc::con::CPuts(name);
    pc::con::GotoXY(14, 3);
    FlushKeys();
    bool yes = AskYes();
    ClosePopup(32, 4);
    if (!yes) return 0;
  }
  char path[kPathBytes];
  BuildDirPath(path, name, 1);
  if (pc::dos::Delete(path) == pc::dos::kOk) return 1;
  Beep();
  PopupBox(4, "Delete Error: Access Denied", 11, name, 4, 32);
  SetCursorVisible(false);
  pc::bios::ReadKey();
  ClosePopup(32, 4);
  return 0;
}

void DeleteCommand(DirNode* dir, const char* name, bool tagged) {
  int confirm = 1;
  if (tagged) {
    confirm = AskConfirmAll(ConfirmWhat::kDelete);
    if (confirm < 0) return;
    FirstFileCurrent(dir);
  }
  while (FileList.CurrentFile != nullptr) {
    FileEntry* current = FileList.CurrentFile;
    bool stop = false;
    bool deleted = false;
    if (!tagged || current->tagged) {
      char file_name[13];
      EntryFileName(current, file_name);
      if (DeleteOneFile(file_name, confirm) == 1) {
        deleted = true;
        bool was_last = NextFile(current) == nullptr;
        bool was_top = current == FileList.PageTop;
        // The tag comes off first, so that the totals lose the file's size while the entry still
        // exists.
        TagFile(current, FileList.cursor_row, false, true);
        FileEntry* next = RemoveFileEntry(current, dir);
        FileList.CurrentFile = next;
        if (was_top) FileList.PageTop = next;
        ShowDiskSpace();
        if (!RedrawFilePage()) break;
        // After the last file RemoveFileEntry returns the predecessor, which the loop has already
        // passed, so it must stop. In the middle the successor takes the place and the cursor need
        // not move.
        stop = was_last;
      }
    }
    if (!deleted) {
      if (NextFile(current) == nullptr) break;
      FileCursorDown();
    }
    HighlightFile(FileList.CurrentFile, FileList.cursor_row, uint8_t(Startup.HighlightAttr));
    if (stop || !tagged) break;
    if (CancelAsked(5, "Cancel delete? (Y/N): ")) break;
  }
}

FileEntry* RenameFile(const char* name, FileEntry* entry, DirNode* dir) {
  PopupBox(6, "Rename:", 10, "To:", 4, 32);
  pc::con::CPuts(name);
  char new_name[13];
  FileEntry* result = entry;
  if (EditLine(new_name, 12, 3, 14, EditMode::kName, true) > 0) {
    UpperCase(new_name);
    char old_path[kPathBytes], new_path[kPathBytes];
    BuildDirPath(old_path, name, 1);
    BuildDirPath(new_path, new_name, 1);
    if (pc::dos::Rename(old_path, new_path) != pc::dos::kOk) {
      ClosePopup(32, 4);
      Beep();
      PopupBox(8, "Unable to rename:", 11, name, 4, 32);
      SetCursorVisible(false);
      pc::bios::ReadKey();
    } else {
      // The entry may now be another one in memory, so the caller has to go on with the result.
      result = ReplaceRenamedEntry(entry, new_name, dir);
    }
  }
  ClosePopup(32, 4);
  ShowTagTotals();
  return result;
}

void AcadCommand(const char* name) {
  char bare[13];
  std::snprintf(bare, sizeof bare, "%s", name);
  if (char* dot = std::strchr(bare, '.')) *dot = '\0';
  WriteAcadScript(bare, false);
}

void MakeDirectory(DirNode* node) {
  PopupBox(5, "Parent dir:", 5, "New subdir:", 4, 32);
  pc::con::CPuts(LastPathName());
  char name[13];
  if (EditLine(name, 12, 3, 17, EditMode::kName, true) > 0) {
    char path[96];
    std::snprintf(path, sizeof path, "%c:%s%s%s", CurrentDriveLetter(), Shell.CurrentPath,
                  node->depth != 0 ? "\\" : "", name);
    // The depth and length limits are tested first, so DOS does not create a directory that goes
    // beyond them.
    bool refused = node->depth >= kMaxDirDepth || std::strlen(path) >= 64 ||
                   pc::dos::MakeDirectory(path) != pc::dos::kOk;
    if (refused) {
      ClosePopup(32, 4);
      PopupBox(8, "Unable to create:", 11, name, 4, 32);
      SetCursorVisible(false);
      pc::bios::ReadKey();
    } else {
      InsertFirstChild(node, name);
    }
  }
  ClosePopup(32, 4);
}

DirNode* RemoveDirectory(DirNode* node, int* row) {
  auto* path = static_cast<char*>(pc::dos::Alloc(kPathBytes));
  if (path == nullptr) FatalOutOfMemory();
  PopupBox(6, "Delete:", 9, "Y/N:", 4, 32);
  char name[13];
  std::snprintf(name, sizeof name, "%s", LastPathName());
  pc::con::CPuts(name);
  pc::con::GotoXY(14, 3);
  DirNode* result = node;
  if (AskYes()) {
    FormatCut(path, kPathBytes, "%c:%s", CurrentDriveLetter(), Shell.CurrentPath);
    // DOS does not remove a drive's current directory, so the drive is first moved to its root.
    pc::dos::SetCurrentDrive(Startup.CurrentDrive);
    pc::dos::ChangeDirectory("\\");
    // The tree's root stays: a whole drive's root cannot go, and the one
    // directory of a flat tree is what the shell shows.
    bool removed = node != Tree.root && pc::dos::RemoveDirectory(path) == pc::dos::kOk;
    if (!removed) {
      ClosePopup(32, 4);
      PopupBox(8, "Unable to delete:", 11, name, 4, 32);
      SetCursorVisible(false);
      pc::bios::ReadKey();
    } else {
      UnlinkLeafNode(node);
      if (*row > 1) --*row;
      // Read before the node is freed; the node before it becomes the current one.
      result = node->previous;
      FreeFileEntries(node);
      node->~DirNode();
      pc::dos::Free(node);
    }
    ReturnToStartDirectory();
  }
  ClosePopup(32, 4);
  pc::dos::Free(path);
  return result;
}

void SelectDrive(uint16_t* key) {
  PopupBox(6, "Current drive:", 10, "New drive:", 4, 32);
  pc::con::PutCh(CurrentDriveLetter());
  pc::con::GotoXY(21, 3);
  int letter = std::toupper(pc::bios::ReadKey() & 0xFF);
  ClosePopup(32, 4);
  if (letter != 27) {
    bool valid = false;
    if (letter >= 'A' && letter <= 'Z') {
      char saved[68] = "\\";
      pc::dos::GetCurrentDirectory(0, saved + 1);
      char root[4] = {char(letter), ':', '\\', '\0'};
      // Changing to its root tests whether the drive answers. The saved path names no drive, so it
      // restores the current drive's directory, which matters when that drive's letter was typed.
      if (pc::dos::ChangeDirectory(root) == pc::dos::kOk) {
        pc::dos::ChangeDirectory(saved);
        valid = true;
      }
    }
    if (valid) {
      Startup.CurrentDrive = uint8_t(letter - 'A' + 1);
      *key = 0;
    } else {
      PopupBox(4, "Invalid drive specified.", 10, "", 4, 32);
      pc::bios::ReadKey();
      ClosePopup(32, 4);
    }
  }
  ShowPath();
}

void ChooseFileSpec(uint16_t* key) {
  PopupBox(2, "", 2, "", 8, 32);
  pc::con::GotoXY(7, 2);
  pc::con::CPuts("1) List *.DWG only.");
  pc::con::GotoXY(7, 3);
  pc::con::CPuts("2) List *.SLD only.");
  pc::con::GotoXY(7, 4);
  pc::con::CPuts("3) List *.DWG, *.SLD");
  pc::con::TextAttr(0x3E);
  pc::con::GotoXY(9, 6);
  pc::con::CPuts("Filespec: ");
  pc::con::TextAttr(0x3F);
  pc::con::CPuts(FilterText());
  pc::con::TextAttr(0x3E);
  pc::con::GotoXY(5, 7);
  pc::con::CPuts("New filespec: ");
  int c = pc::bios::ReadKey() & 0xFF;
  ClosePopup(32, 8);
  if (c >= '1' && c <= '3') {
    // Key 2 gives 1, kSlides: the menu's order has to follow the values of FileFilter.
    FileList.FileSpec = FileFilter(c - '1');
    *key = 0;
  }
}

void ViewerCopy(const char* destination, const char* name) {
  char target[96];
  std::snprintf(target, sizeof target, "%s", destination);
  if (IsCurrentDirectory(target)) {
    PromptText("Can't copy a file onto itself.  Press a key", 1);
    pc::bios::ReadKey();
    return;
  }
  // FindDirNode and the file name both need the closing backslash; IsCurrentDirectory had to see
  // the path without it.
  if (std::strlen(target) > 3) std::strcat(target, "\\");
  DirNode* destination_node = nullptr;
  if (Tree.current_node != nullptr && Tree.current_node->files != nullptr)
    destination_node = FindDirNode(target, Tree.current_node);
  char source[kPathBytes];
  BuildDirPath(source, name, 1);
  char target_name[13];
  CopyTargetName(source, target, name, target_name);
  std::strncat(target, target_name, sizeof target - std::strlen(target) - 1);
  if (FileExists(target)) {
    PromptText(target_name, 1);
    // The question starts one space after the name: PLAN.DWG takes positions 1 to 8, so it begins
    // at 10.
    PromptText("already exists. Overwrite (Y/N):", int(std::strlen(target_name)) + 2);
    FlushKeys();
    if (!AskYes()) return;
  }
  CopyResult result = CopyFile(source, target);
  if (result == CopyResult::kCopied) {
    FileEntry* entry = FindFileEntry(name);
    if (destination_node != nullptr && entry != nullptr)
      AddEntryToDir(destination_node, entry, target_name);
    return;
  }
  Beep();
  PromptText("Copy Error: Disk Full or Access Denied.  Press a key", 1);
  pc::bios::ReadKey();
}

bool ViewerDelete(const char* name) {
  char path[kPathBytes];
  BuildDirPath(path, name, 1);
  // The list is changed after DOS has deleted the file, so a refusal leaves it as it was.
  if (pc::dos::Delete(path) != pc::dos::kOk) return false;
  FileEntry* entry = FindFileEntry(name);
  DirNode* dir = Tree.current_node;
  if (entry != nullptr && dir != nullptr) {
    // Row 0 and show false take the tag off the totals without drawing.
    TagFile(entry, 0, false, false);
    bool was_current = entry == FileList.CurrentFile;
    bool was_top = entry == FileList.PageTop;
    FileEntry* next = RemoveFileEntry(entry, dir);
    // A pointer to a freed entry must not remain in FileList, so both pointers move to the entry
    // that took its place.
    if (was_current) FileList.CurrentFile = next;
    if (was_top) FileList.PageTop = next;
  }
  return true;
}

bool ViewerRename(const char* new_name, const char* old_name) {
  FileEntry* entry = FindFileEntry(old_name);
  char upper[13];
  std::snprintf(upper, sizeof upper, "%s", new_name);
  UpperCase(upper);
  char old_path[kPathBytes], new_path[kPathBytes];
  BuildDirPath(old_path, old_name, 1);
  BuildDirPath(new_path, upper, 1);
  if (pc::dos::Rename(old_path, new_path) != pc::dos::kOk) {
    if (entry != nullptr) FileList.CurrentFile = FileList.PageTop = entry;
    return false;
  }
  DirNode* dir = Tree.current_node;
  if (entry != nullptr && dir != nullptr) {
    FileEntry* shown = ReplaceRenamedEntry(entry, upper, dir);
    // The old entry may have been freed, so both pointers move to the one that ReplaceRenamedEntry
    // returns, which also becomes the page's first line; it is null if the list became empty.
    FileList.CurrentFile = FileList.PageTop = shown;
  }
  return true;
}

}  // namespace vexloadi
