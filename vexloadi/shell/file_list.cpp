#include "vexloadi/shell/file_list.h"

#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

FileListState FileList;

namespace {

// Byte-wise on the upper-case names DOS gives; for equal names the drawing
// comes first.
int Compare(const char* name, unsigned kind, const FileEntry& entry) {
  int c = std::strcmp(name, entry.name);
  if (c != 0) return c;
  return int(kind) - int(entry.kind);
}

void FillEntry(FileEntry& e, const pc::dos::FindRecord& record, const char* name, unsigned kind) {
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.kind = kind & 1;
  const unsigned date = record.date, time = record.time;
  e.month = (date >> 5) & 15;
  e.day = date & 31;
  e.year = (date >> 9) & 15;
  const unsigned h = time >> 11;
  e.afternoon = h >= 12 ? 1 : 0;
  e.hour = h % 12 == 0 ? 12 : h % 12;
  const unsigned m = (time >> 5) & 63;
  e.minute_tens = m / 10;
  e.minute_units = m % 10;
  e.size = int32_t(record.size);
  e.tagged = 0;
}

FileEntry* CurrentFiles() {
  return Tree.current_node != nullptr ? Tree.current_node->files : nullptr;
}

}  // namespace

FileEntry* InsertFileEntry(const pc::dos::FindRecord& record, DirNode* dir) {
  char name[13];
  std::snprintf(name, sizeof name, "%.12s", record.name);
  char* dot = std::strchr(name, '.');
  if (dot == nullptr) return nullptr;
  unsigned kind;
  if (std::strcmp(dot, ".DWG") == 0)
    kind = kEntryDrawing;
  else if (std::strcmp(dot, ".SLD") == 0)
    kind = kEntrySlide;
  else
    return nullptr;
  *dot = '\0';
  if (std::strlen(name) > 8) return nullptr;
  if (FileList.FileSpec == 0 && kind == kEntrySlide) return nullptr;
  if (FileList.FileSpec == 1 && kind == kEntryDrawing) return nullptr;

  FileEntry* node = dir->files;
  if (node == nullptr) {
    void* memory = pc::dos::Alloc(sizeof(FileEntry));
    if (memory == nullptr) FatalOutOfMemory();
    FileEntry* e = new (memory) FileEntry();
    FillEntry(*e, record, name, kind);
    e->left_is_thread = e->right_is_thread = 1;
    dir->files = e;
    return e;
  }
  for (;;) {
    int c = Compare(name, kind, *node);
    if (c == 0) {
      node->size = int32_t(record.size);
      return node;
    }
    if (c < 0 && !node->left_is_thread) {
      node = node->left;
      continue;
    }
    if (c > 0 && !node->right_is_thread) {
      node = node->right;
      continue;
    }
    void* memory = pc::dos::Alloc(sizeof(FileEntry));
    if (memory == nullptr) FatalOutOfMemory();
    FileEntry* e = new (memory) FileEntry();
    FillEntry(*e, record, name, kind);
    e->left_is_thread = e->right_is_thread = 1;
    if (c < 0) {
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
}

void FreeFileEntries(DirNode* dir) {
  FileEntry* e = FirstFile(dir->files);
  while (e != nullptr) {
    FileEntry* next = NextFile(e);
    e->~FileEntry();
    pc::dos::Free(e);
    e = next;
  }
  dir->files = nullptr;
}

FileEntry* FirstFile(FileEntry* root) {
  if (root == nullptr) return nullptr;
  while (!root->left_is_thread) root = root->left;
  return root;
}

FileEntry* NextFile(FileEntry* entry) {
  if (entry->right_is_thread) return entry->right;
  FileEntry* e = entry->right;
  while (!e->left_is_thread) e = e->left;
  return e;
}

FileEntry* PrevFile(FileEntry* entry) {
  if (entry->left_is_thread) return entry->left;
  FileEntry* e = entry->left;
  while (!e->right_is_thread) e = e->right;
  return e;
}

FileEntry* FindFileEntry(const char* file_name) {
  const size_t length = std::strlen(file_name);
  const unsigned kind = length > 0 && file_name[length - 1] == 'G' ? kEntryDrawing : kEntrySlide;
  const char* dot = std::strchr(file_name, '.');
  const size_t name_length = dot != nullptr ? size_t(dot - file_name) : length;
  for (FileEntry* e = FirstFile(CurrentFiles()); e != nullptr; e = NextFile(e)) {
    if (e->kind == kind && std::strlen(e->name) == name_length &&
        std::strncmp(e->name, file_name, name_length) == 0)
      return e;
  }
  return nullptr;
}

int NeighbourFile(char* file_name, int direction) {
  FileEntry* e = FindFileEntry(file_name);
  if (e == nullptr) return 0;
  FileEntry* other = direction == 1 ? NextFile(e) : PrevFile(e);
  if (other == nullptr) return 0;
  std::snprintf(file_name, 13, "%s%s", other->name, other->kind == kEntryDrawing ? ".DWG" : ".SLD");
  return 1;
}

bool HasNthFile(int n) {
  FileEntry* e = FirstFile(CurrentFiles());
  for (int i = 0; e != nullptr && i < n; ++i) e = NextFile(e);
  return e != nullptr;
}

bool NthFileName(int n, char* buffer, int layout) {
  FileEntry* e = FirstFile(CurrentFiles());
  if (e == nullptr) return false;
  int i = 0;
  for (; i < n && NextFile(e) != nullptr; ++i) e = NextFile(e);
  std::memset(buffer, ' ', 14);
  std::memcpy(buffer, e->name, std::strlen(e->name));
  buffer[14] = '\0';
  const char* kind = e->kind == kEntryDrawing ? "DWG" : "SLD";
  if (layout == 1)
    std::memcpy(buffer + 10, kind, 3);
  else
    std::sprintf(buffer + std::strlen(e->name), ".%s", kind);
  return i == n;
}

}  // namespace vexloadi
