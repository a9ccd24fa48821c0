// The drawings and slides listed in a directory of the tree: a threaded
// binary tree of entries kept sorted by name and kind, and the queries the
// viewer asks about the current directory (the file before or after the one
// shown, the n-th file).
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace vexloadi {

// The two kinds of listed file.
enum EntryKind : uint8_t { kEntryDrawing = 0, kEntrySlide = 1 };

// One listed file. Date and time are kept the way the file pane shows them.
struct FileEntry {
  char name[9] = {};  // without extension
  int32_t size = 0;
  uint16_t kind : 1 = 0;
  uint16_t hour : 4 = 0;  // 1-12
  uint16_t minute_tens : 3 = 0;
  uint16_t minute_units : 4 = 0;
  uint16_t year : 4 = 0;  // (year - 1980) mod 16
  uint16_t month : 4 = 0;
  uint16_t afternoon : 4 = 0;
  uint16_t day : 5 = 0;
  uint16_t tagged : 1 = 0;
  uint16_t left_is_thread : 1 = 0;
  uint16_t right_is_thread : 1 = 0;
  FileEntry* left = nullptr;   // child, or the predecessor thread
  FileEntry* right = nullptr;  // child, or the successor thread
};

struct DirNode;

// Which kinds the scan admits: 0 drawings, 1 slides, 2 both.
struct FileListState {
  uint8_t FileSpec = 0;
  void Reset() { *this = FileListState{}; }
};
extern FileListState FileList;

// Admits a found file into the directory's list in its sorted place; null
// when its kind is not listed. A name and kind already listed only take the
// new size.
FileEntry* InsertFileEntry(const pc::dos::FindRecord& record, DirNode* dir);
// Frees every entry of a directory's list.
void FreeFileEntries(DirNode* dir);

FileEntry* FirstFile(FileEntry* root);
FileEntry* NextFile(FileEntry* entry);
FileEntry* PrevFile(FileEntry* entry);

// Queries on the current directory of the tree.
FileEntry* FindFileEntry(const char* file_name);
// direction 1: the next file, 0: the previous; the buffer (13 bytes) gets
// its name with extension. 0 when there is none.
int NeighbourFile(char* file_name, int direction);
bool HasNthFile(int n);
// layout 1: name padded to column 10 and the kind; 0: a file name.
bool NthFileName(int n, char* buffer, int layout);

}  // namespace vexloadi
