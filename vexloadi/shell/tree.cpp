// The tree root and its release. The scan of a drive into the tree comes
// with the file manager.
#include "vexloadi/shell/tree.h"

#include "pc/pc.h"
#include "vexloadi/shell/shell.h"

DirNode* TreeRoot = nullptr;
DirNode* AppendPoint = nullptr;
DirNode* CurrentNode = nullptr;
char PathPrefix[81] = "";

void NewTreeRoot() {
  void* memory = pc::dos::Alloc(sizeof(DirNode));
  if (memory == nullptr) FatalOutOfMemory();
  DirNode* root = new (memory) DirNode();
  std::memset(root->line, ' ', 30);
  root->line[30] = '\0';
  root->line[0] = '\\';
  TreeRoot = AppendPoint = CurrentNode = root;
}

void FreeTree() {
  DirNode* node = TreeRoot;
  while (node != nullptr) {
    DirNode* next = node->next;
    node->~DirNode();
    pc::dos::Free(node);
    node = next;
  }
  TreeRoot = AppendPoint = CurrentNode = nullptr;
}
