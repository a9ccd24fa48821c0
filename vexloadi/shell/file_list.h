// The drawings and slides listed under each directory of the tree: a
// threaded binary tree of entries kept sorted by name, the file pane's
// lines, tagging with its totals, the drive's space, and the queries with
// which the viewer steps through the current directory.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct DirNode;

// The two kinds of listed file.
enum EntryKind : uint8_t { kEntryDrawing = 0, kEntrySlide = 1 };

struct FileEntry {
  char name[9] = {};  // without extension
  int32_t size = 0;
  // The date and time as they are shown: a 12-hour clock, no seconds.
  uint16_t kind : 1 = 0;  // an EntryKind
  uint16_t hour : 4 = 0;  // 1-12
  uint16_t minute_tens : 3 = 0;
  uint16_t minute_units : 4 = 0;
  // Years since 1980: the low four bits here, the high three in year_high,
  // so that every year DOS can hold (to 2107) is listed right. The three
  // bits come from the afternoon flag's field, which needs one.
  uint16_t year : 4 = 0;
  uint16_t month : 4 = 0;
  uint16_t afternoon : 1 = 0;
  uint16_t year_high : 3 = 0;
  uint16_t day : 5 = 0;
  uint16_t tagged : 1 = 0;
  uint16_t left_is_thread : 1 = 0;
  uint16_t right_is_thread : 1 = 0;
  // A child, or a thread to the in-order neighbour (null at either end).
  FileEntry* left = nullptr;
  FileEntry* right = nullptr;
};

// Which files are listed: the file filter.
enum class FileFilter : uint8_t { kDrawings = 0, kSlides = 1, kBoth = 2 };

struct FileListState {
  FileFilter FileSpec = FileFilter::kDrawings;  // kept across shell cycles
  int16_t TaggedCount = 0;
  int64_t TaggedBytes = 0;           // wider than one size: many large files may be tagged
  FileEntry* CurrentFile = nullptr;  // under the file pane's cursor
  FileEntry* PageTop = nullptr;      // on the file pane's first line
  int cursor_row = 1;                // of the current file, 1-17

  void Reset() { *this = FileListState{}; }
};

extern FileListState FileList;

// The text attribute of ordinary text in the shell.
constexpr uint8_t kNormalAttr = 0x0F;
// Lines of the file pane.
constexpr int kFilePaneRows = 17;

// Years since 1980 of an entry's date, 0-127.
inline unsigned EntryYear(const FileEntry* e) {
  return unsigned(e->year) | unsigned(e->year_high) << 4;
}

// The filter's text: "*.DWG", "*.SLD" or "*.DWG, *.SLD".
const char* FilterText();

// Lists a file found in dir when its extension and the filter admit it;
// an entry already listed by name and kind takes the new size. Returns the
// entry, or null when the file is not listed.
FileEntry* InsertFileEntry(const pc::dos::FindRecord& record, DirNode* dir);
// Removes and frees e; returns the entry that takes its place in the list
// (its successor, else its predecessor), null when the list became empty.
FileEntry* RemoveFileEntry(FileEntry* e, DirNode* dir);
// Frees every entry of a directory's list.
void FreeFileEntries(DirNode* dir);

FileEntry* FirstFile(FileEntry* root);
FileEntry* NextFile(FileEntry* entry);
FileEntry* PrevFile(FileEntry* entry);

// Writes the entry's 42-column line at the cursor.
void FormatFileLine(const FileEntry* entry);
// The file pane from top; the number of lines written.
int ShowFilePage(FileEntry* top);
void HighlightFile(const FileEntry* entry, int row, uint8_t attribute);
void TagFile(FileEntry* entry, int row, bool on, bool show);
void TagAllFiles(DirNode* dir, bool on);
void ShowTagTotals();
void ShowDiskSpace();

// The panes as text windows.
void SelectTreePane();
void SelectFilePane();

// Queries of the viewer, on the current directory.
FileEntry* FindFileEntry(const char* file_name);
// Replaces the name in the buffer (at least 13 bytes) by the next
// (direction 1) or previous (0) file's; false when there is none.
int NeighbourFile(char* file_name, int direction);
bool HasNthFile(int n);
// The n-th file's name padded to 14 characters (buffer of at least 15):
// layout 1 puts the extension in column 10, layout 0 ".DWG" after the name.
bool NthFileName(int n, char* buffer, int layout);

pc::dos::FindRecord EntryToFindRecord(const FileEntry* entry);
// Lists the copy of entry in dir (when dir is in the tree), under
// file_name when given: the name the copy has there.
FileEntry* AddEntryToDir(DirNode* dir, const FileEntry* entry, const char* file_name = nullptr);

// After the file of entry was renamed on disk: lists it under its new name,
// the tag carried over (or taken off the totals when the new name is not
// listed), and removes the old entry. Returns the entry to make current.
FileEntry* ReplaceRenamedEntry(FileEntry* entry, const char* new_file_name, DirNode* dir);

// name + ".DWG" or ".SLD" into a buffer of at least 13 bytes.
void EntryFileName(const FileEntry* entry, char* buffer);

}  // namespace vexloadi
