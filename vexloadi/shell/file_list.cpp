/*
 * Keeps each directory's files in a sorted binary tree whose empty child links are threads to the
 * in-order neighbours, so the list can be walked both ways without a stack or parent pointers.
 * InsertFileEntry turns a DOS find record into an entry and hangs it in as a leaf; RemoveFileEntry
 * mends the links and threads again. The pane functions draw from those walks, and the viewer's
 * queries search the files of Tree.current_node. FileList holds the filter, the tag totals and the
 * pane's pointers into the tree, which have to be kept in step when an entry is removed.
 */
#include "vexloadi/shell/file_list.h"

#include "vexloadi/reactions.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

FileListState FileList;

namespace {

// Order by name, then the drawing before the slide.
int Compare(const char* name, unsigned kind, const FileEntry* e) {
  int c = std::strcmp(name, e->name);
  if (c != 0) return c;
  return int(kind) - int(e->kind);
}

// Follows real children, which the flag tells from threads: a thread is usually not null, so a
// null test would run on into other parts of the tree.
FileEntry* Leftmost(FileEntry* e) {
  while (!e->left_is_thread) e = e->left;
  return e;
}

FileEntry* Rightmost(FileEntry* e) {
  while (!e->right_is_thread) e = e->right;
  return e;
}

// Entries are built with placement new in DOS memory, so the destructor is called by hand before
// the block goes back.
void FreeEntry(FileEntry* e) {
  e->~FileEntry();
  pc::dos::Free(e);
}

// Splits "NAME.EXT" into the name (up to 8 characters) and the kind; false
// for an extension that is not listed.
bool SplitListedName(const char* file_name, char* name, unsigned* kind) {
  const char* dot = std::strchr(file_name, '.');
  if (dot == nullptr) return false;
  if (std::strcmp(dot, ".DWG") == 0)
    *kind = kEntryDrawing;
  else if (std::strcmp(dot, ".SLD") == 0)
    *kind = kEntrySlide;
  else
    return false;
  size_t length = size_t(dot - file_name);
  if (length > 8) length = 8;
  std::memcpy(name, file_name, length);
  name[length] = '\0';
  return true;
}

FileEntry* CurrentDirectoryFiles() {
  return Tree.current_node != nullptr ? Tree.current_node->files : nullptr;
}

// The entry with the name (compared up to its period) and the kind given by
// the name's last letter.
FileEntry* FindByName(FileEntry* root, const char* file_name) {
  if (root == nullptr || file_name[0] == '\0') return nullptr;
  size_t length = std::strlen(file_name);
  // PLAN.DWG ends in G and is sought as a drawing; a name with another last letter is sought as a
  // slide.
  unsigned kind = std::toupper(uint8_t(file_name[length - 1])) == 'G' ? kEntryDrawing : kEntrySlide;
  const char* dot = std::strchr(file_name, '.');
  size_t name_length = dot != nullptr ? size_t(dot - file_name) : length;
  for (FileEntry* e = FirstFile(root); e != nullptr; e = NextFile(e)) {
    if (e->kind == kind && std::strlen(e->name) == name_length &&
        std::strncmp(e->name, file_name, name_length) == 0)
      return e;
  }
  return nullptr;
}

}  // namespace

const char* FilterText() {
  switch (FileList.FileSpec) {
    case FileFilter::kDrawings:
      return "*.DWG";
    case FileFilter::kSlides:
      return "*.SLD";
    case FileFilter::kBoth:
      break;
  }
  return "*.DWG, *.SLD";
}

// A size as the list holds it: a signed long, so a file of 2 GiB or more
// (up to the 4 GiB - 1 that DOS reports for every longer one) is listed at
// the largest it can show rather than below zero.
namespace {
int32_t ListedSize(uint32_t size) {
  return size > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(size);
}
}  // namespace

FileEntry* InsertFileEntry(const pc::dos::FindRecord& record, DirNode* dir) {
  char name[9];
  unsigned kind = 0;
  if (!SplitListedName(record.name, name, &kind)) return nullptr;
  if (FileList.FileSpec == FileFilter::kDrawings && kind == kEntrySlide) return nullptr;
  if (FileList.FileSpec == FileFilter::kSlides && kind == kEntryDrawing) return nullptr;

  // An entry already listed only takes the new size.
  FileEntry* node = dir->files;
  // The descent ends with node as the parent of the new leaf, or null when the directory has no
  // entries yet.
  while (node != nullptr) {
    int c = Compare(name, kind, node);
    if (c == 0) {
      node->size = ListedSize(record.size);
      return node;
    }
    if (c < 0) {
      if (node->left_is_thread) break;
      node = node->left;
    } else {
      if (node->right_is_thread) break;
      node = node->right;
    }
  }

  void* memory = pc::dos::Alloc(sizeof(FileEntry));
  if (memory == nullptr) FatalOutOfMemory();
  FileEntry* e = new (memory) FileEntry();
  std::memcpy(e->name, name, sizeof e->name);
  e->kind = kind & 1;
  e->month = (record.date >> 5) & 15;
  e->day = record.date & 31;
  // The year takes the top seven bits of the DOS date: 1996 is 16, stored as 0 here and 1 in
  // year_high, which EntryYear joins to 16 again.
  e->year = (record.date >> 9) & 15;
  e->year_high = (record.date >> 13) & 7;
  unsigned h = record.time >> 11;
  e->afternoon = h >= 12 ? 1 : 0;
  // Hour 0 becomes 12 a.m., 12 stays 12 p.m. and 13 becomes 1 p.m.
  e->hour = h % 12 == 0 ? 12 : h % 12;
  unsigned m = (record.time >> 5) & 63;
  e->minute_tens = m / 10;
  e->minute_units = m % 10;
  e->size = ListedSize(record.size);
  e->left_is_thread = e->right_is_thread = 1;

  if (node == nullptr) {
    dir->files = e;
  } else if (Compare(name, kind, node) < 0) {
    // The new leaf takes over node's thread to the predecessor, and its own right thread leads
    // back to node. This must be copied before node's left link is turned into a child.
    e->left = node->left;
    e->right = node;
    node->left = e;
    node->left_is_thread = 0;
  } else {
    e->right = node->right;
    e->left = node;
    node->right = e;
    node->right_is_thread = 0;
  }
  return e;
}

FileEntry* FirstFile(FileEntry* root) {
  return root != nullptr ? Leftmost(root) : nullptr;
}

FileEntry* NextFile(FileEntry* entry) {
  if (entry->right_is_thread) return entry->right;
  return Leftmost(entry->right);
}

FileEntry* PrevFile(FileEntry* entry) {
  if (entry->left_is_thread) return entry->left;
  return Rightmost(entry->left);
}

// Works by the number of subtrees: a leaf is cut off, a single subtree moves up to e's parent, and
// with two subtrees the successor's contents are moved into e. There is no parent pointer, so the
// parent is found through the threads. The tag totals are left alone; the caller has to settle
// them for a tagged entry.
FileEntry* RemoveFileEntry(FileEntry* e, DirNode* dir) {
  FileEntry*& root = dir->files;
  if (e->left_is_thread && e->right_is_thread) {
    FileEntry* result = nullptr;
    if (e == root) {
      root = nullptr;
    } else if (e->right != nullptr && e->right->left == e && !e->right->left_is_thread) {
      // A left child: its successor is its parent.
      FileEntry* successor = e->right;
      successor->left = e->left;
      successor->left_is_thread = 1;
      result = successor;
    } else {
      // A right child: its predecessor is its parent.
      FileEntry* predecessor = e->left;
      predecessor->right = e->right;
      predecessor->right_is_thread = 1;
      result = e->right != nullptr ? e->right : predecessor;
    }
    FreeEntry(e);
    return result;
  }
  if (e->left_is_thread) {
    // Only a right subtree: it takes e's place.
    FileEntry* s = Leftmost(e->right);
    // The successor's left thread still points at e and has to pass to e's predecessor before e is
    // freed.
    s->left = e->left;
    s->left_is_thread = 1;
    if (e == root) {
      root = e->right;
    } else if (e->left != nullptr && e->left->right == e && !e->left->right_is_thread) {
      e->left->right = e->right;
    } else {
      // Here e is a left child, so the right thread of the largest entry in its subtree leads to
      // the parent.
      FileEntry* parent = Rightmost(e->right)->right;
      parent->left = e->right;
    }
    FreeEntry(e);
    return s;
  }
  if (e->right_is_thread) {
    // Only a left subtree: mirror image.
    FileEntry* p = Rightmost(e->left);
    p->right = e->right;
    p->right_is_thread = 1;
    FileEntry* result = e->right != nullptr ? e->right : p;
    if (e == root) {
      root = e->left;
    } else if (e->right != nullptr && e->right->left == e && !e->right->left_is_thread) {
      e->right->left = e->left;
    } else {
      // Here e is a right child, and the left thread of its subtree's smallest entry leads to the
      // parent.
      FileEntry* parent = Leftmost(e->left)->left;
      parent->right = e->left;
    }
    FreeEntry(e);
    return result;
  }
  // Both subtrees: the successor's contents move into e, and the successor,
  // which has no left subtree, goes.
  FileEntry* s = Leftmost(e->right);
  // Whoever pointed at the successor now finds its contents in e.
  if (FileList.CurrentFile == s) FileList.CurrentFile = e;
  if (FileList.PageTop == s) FileList.PageTop = e;
  // The fields are copied one at a time because e must keep its own links and thread flags.
  std::memcpy(e->name, s->name, sizeof e->name);
  e->kind = s->kind;
  e->hour = s->hour;
  e->minute_tens = s->minute_tens;
  e->minute_units = s->minute_units;
  e->year = s->year;
  e->year_high = s->year_high;
  e->month = s->month;
  e->afternoon = s->afternoon;
  e->day = s->day;
  e->tagged = s->tagged;
  e->size = s->size;
  // The successor has no left child, so this call ends in one of the cases above and goes no
  // deeper. A pointer to s held by a caller is dead afterwards.
  RemoveFileEntry(s, dir);
  return e;
}

void FreeFileEntries(DirNode* dir) {
  FileEntry* e = FirstFile(dir->files);
  while (e != nullptr) {
    // The next entry is read before e is freed. The walk goes on to later entries and does not
    // come back to a freed one.
    FileEntry* next = NextFile(e);
    FreeEntry(e);
    e = next;
  }
  dir->files = nullptr;
}

void FormatFileLine(const FileEntry* e) {
  pc::con::PutCh(e->tagged ? '\x10' : ' ');
  pc::con::CPrintf("%-9s", e->name);
  pc::con::CPuts(e->kind == kEntryDrawing ? "DWG" : "SLD");
  pc::con::CPrintf(" %8ld", long(e->size));
  pc::con::CPrintf("   %2u", unsigned(e->month));
  // Years since 1980 are shown in two digits: 16 gives 96, and 20 gives 100 % 100, shown as 00.
  pc::con::CPrintf("-%02u-%02u", unsigned(e->day), (80u + EntryYear(e)) % 100);
  pc::con::CPrintf("   %2u:%01u%01u%c", unsigned(e->hour), unsigned(e->minute_tens),
                   unsigned(e->minute_units), e->afternoon ? 'p' : 'a');
}

void SelectTreePane() {
  pc::con::Window(3, 2, 33, 12);
}

void SelectFilePane() {
  pc::con::Window(36, 2, 79, 18);
}

int ShowFilePage(FileEntry* top) {
  SelectFilePane();
  pc::con::TextAttr(kNormalAttr);
  if (top == nullptr) {
    pc::con::ClrScr();
    pc::con::GotoXY(14, 7);
    switch (FileList.FileSpec) {
      case FileFilter::kDrawings:
        pc::con::CPuts("No DWGs Present");
        break;
      case FileFilter::kSlides:
        pc::con::CPuts("No SLDs Present");
        break;
      case FileFilter::kBoth:
        pc::con::CPuts("No DWGs or SLDs Present");
        break;
    }
    return 0;
  }
  pc::con::GotoXY(1, 1);
  int lines = 0;
  for (FileEntry* e = top; e != nullptr && lines < kFilePaneRows; e = NextFile(e)) {
    // The line break comes before each line but the first, because one after the seventeenth would
    // scroll the window.
    if (lines > 0) pc::con::CPuts("\r\n");
    FormatFileLine(e);
    ++lines;
  }
  for (int row = lines + 1; row <= kFilePaneRows; ++row) {
    pc::con::GotoXY(1, row);
    pc::con::ClrEol();
  }
  return lines;
}

void HighlightFile(const FileEntry* entry, int row, uint8_t attribute) {
  if (entry == nullptr) return;
  SelectFilePane();
  pc::con::TextAttr(attribute);
  pc::con::GotoXY(2, row);
  pc::con::CPrintf("%-9s%s", entry->name, entry->kind == kEntryDrawing ? "DWG" : "SLD");
  pc::con::TextAttr(kNormalAttr);
}

// Changes the totals on a real change of the tag, so tagging an entry twice counts it once. With
// show false, nothing is drawn.
void TagFile(FileEntry* entry, int row, bool on, bool show) {
  bool changed = false;
  if (on && !entry->tagged) {
    entry->tagged = 1;
    FileList.TaggedCount = int16_t(FileList.TaggedCount + 1);
    FileList.TaggedBytes += entry->size;
    changed = true;
  } else if (!on && entry->tagged) {
    entry->tagged = 0;
    FileList.TaggedCount = int16_t(FileList.TaggedCount - 1);
    FileList.TaggedBytes -= entry->size;
    changed = true;
  }
  if (!show) return;
  // TagAllFiles passes rows past the pane's end; those entries change their tag and the totals but
  // draw no mark.
  if (changed && row >= 1 && row <= kFilePaneRows) {
    SelectFilePane();
    pc::con::GotoXY(1, row);
    pc::con::PutCh(on ? '\x10' : ' ');
  }
  ShowTagTotals();
  SelectFilePane();
}

void TagAllFiles(DirNode* dir, bool on) {
  // Rows are counted from the directory's first file, so the page has to start with that file for
  // the marks to land beside their names.
  int row = 1;
  for (FileEntry* e = FirstFile(dir->files); e != nullptr; e = NextFile(e)) {
    SelectFilePane();
    TagFile(e, row++, on, true);
  }
  SelectTreePane();
}

void ShowTagTotals() {
  pc::con::Window(19, 21, 28, 22);
  pc::con::TextAttr(kNormalAttr);
  pc::con::ClrScr();
  pc::con::CPrintf("%-5d\r\n%-8ld", int(FileList.TaggedCount), long(FileList.TaggedBytes));
}

void ShowDiskSpace() {
  uint32_t free_bytes = 0, total_bytes = 0;
  pc::dos::DiskFree(Startup.CurrentDrive, &free_bytes, &total_bytes);
  pc::con::Window(1, 1, 80, 25);
  pc::con::TextAttr(kNormalAttr);
  pc::con::GotoXY(19, 17);
  pc::con::CPrintf("%-9ld", long(int32_t(free_bytes)));
  pc::con::GotoXY(19, 18);
  pc::con::CPrintf("%-9ld", long(int32_t(total_bytes - free_bytes)));
}

FileEntry* FindFileEntry(const char* file_name) {
  return FindByName(CurrentDirectoryFiles(), file_name);
}

void EntryFileName(const FileEntry* entry, char* buffer) {
  std::snprintf(buffer, 13, "%s.%s", entry->name, entry->kind == kEntryDrawing ? "DWG" : "SLD");
}

// The name is overwritten once a neighbour is found, so at either end of the list the buffer keeps
// the current file's name.
int NeighbourFile(char* file_name, int direction) {
  FileEntry* e = FindFileEntry(file_name);
  if (e == nullptr) return 0;
  FileEntry* neighbour = direction == 1 ? NextFile(e) : PrevFile(e);
  if (neighbour == nullptr) return 0;
  EntryFileName(neighbour, file_name);
  return 1;
}

bool HasNthFile(int n) {
  FileEntry* e = FirstFile(CurrentDirectoryFiles());
  for (int i = 0; e != nullptr && i < n; ++i) e = NextFile(e);
  return e != nullptr;
}

bool NthFileName(int n, char* buffer, int layout) {
  FileEntry* e = FirstFile(CurrentDirectoryFiles());
  if (e == nullptr) return false;
  int i = 0;
  // Past the end the walk stops at the last file: its name is still written, and the result is
  // false because i falls short of n.
  while (i < n && NextFile(e) != nullptr) {
    e = NextFile(e);
    ++i;
  }
  std::snprintf(buffer, 15, "%-14s", e->name);
  const char* extension = e->kind == kEntryDrawing ? "DWG" : "SLD";
  // Layout 1 writes over padding and keeps the 14 columns; layout 0 ends the string after the
  // extension.
  if (layout == 1)
    std::memcpy(buffer + 9, extension, 3);
  else
    std::snprintf(buffer + std::strlen(e->name), 5, ".%s", extension);
  return i == n;
}

pc::dos::FindRecord EntryToFindRecord(const FileEntry* entry) {
  pc::dos::FindRecord record{};
  EntryFileName(entry, record.name);
  record.size = uint32_t(entry->size);
  record.date = uint16_t(EntryYear(entry) * 512 + entry->month * 32 + entry->day);
  unsigned hour24 = entry->hour;
  if (entry->afternoon) {
    if (hour24 != 12) hour24 += 12;
  } else if (hour24 == 12) {
    hour24 = 0;
  }
  unsigned minutes = entry->minute_tens * 10u + entry->minute_units;
  // 1:47 p.m. gives 13 * 2048 + 47 * 32 = 28128. The seconds are not kept in an entry and come out
  // as 0.
  record.time = uint16_t(hour24 * 2048 + minutes * 32);
  return record;
}

// Goes through InsertFileEntry, so the filter applies to the copy too and a copy already listed
// just takes the new size. The tag is not carried over.
FileEntry* AddEntryToDir(DirNode* dir, const FileEntry* entry, const char* file_name) {
  if (dir == nullptr || entry == nullptr) return nullptr;
  pc::dos::FindRecord record = EntryToFindRecord(entry);
  if (file_name != nullptr) std::snprintf(record.name, sizeof record.name, "%s", file_name);
  return InsertFileEntry(record, dir);
}

FileEntry* ReplaceRenamedEntry(FileEntry* entry, const char* new_file_name, DirNode* dir) {
  pc::dos::FindRecord record = EntryToFindRecord(entry);
  std::snprintf(record.name, sizeof record.name, "%s", new_file_name);
  bool was_tagged = entry->tagged != 0;
  int32_t size = entry->size;
  FileEntry* renamed = InsertFileEntry(record, dir);
  if (renamed != nullptr) {
    renamed->tagged = was_tagged ? 1 : 0;
  } else if (was_tagged) {
    FileList.TaggedCount = int16_t(FileList.TaggedCount - 1);
    FileList.TaggedBytes -= size;
  }
  FileEntry* next = RemoveFileEntry(entry, dir);
  // Removing an entry with two subtrees moves its successor's contents into
  // it, so the renamed entry is looked up again.
  if (renamed != nullptr) renamed = FindByName(dir->files, new_file_name);
  return renamed != nullptr ? renamed : next;
}

}  // namespace vexloadi
