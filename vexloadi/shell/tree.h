// The directory tree of the shell.
#pragma once

#include <cstdint>

namespace vexloadi {

struct FileEntry;

struct DirNode {
  char line[31] = {};  // 30 characters of the tree line and a terminator
  uint8_t depth = 0;
  DirNode* next = nullptr;
  DirNode* previous = nullptr;
  DirNode* parent = nullptr;
  FileEntry* files = nullptr;
};

struct TreeState {
  DirNode* root = nullptr;
  DirNode* append_point = nullptr;
  DirNode* current_node = nullptr;
  char PathPrefix[81] = "";

  // Forgets the tree without freeing it (tests, after a new boot).
  void Reset() { *this = TreeState{}; }
};

extern TreeState Tree;

void NewTreeRoot();
void FreeTree();

}  // namespace vexloadi
