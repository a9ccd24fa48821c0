// The directory tree of the shell.
#pragma once

#include <cstdint>

struct FileEntry;

struct DirNode {
  char line[31] = {};  // 30 characters of the tree line and a terminator
  uint8_t depth = 0;
  DirNode* next = nullptr;
  DirNode* previous = nullptr;
  DirNode* parent = nullptr;
  FileEntry* files = nullptr;
};

extern DirNode* TreeRoot;
extern DirNode* AppendPoint;
extern DirNode* CurrentNode;
extern char PathPrefix[81];

void NewTreeRoot();
void FreeTree();
