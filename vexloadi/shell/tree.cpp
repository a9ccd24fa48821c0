// The tree root and its release.
#include "vexloadi/shell/tree.h"

#include "pc/pc.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"

namespace vexloadi {

TreeState Tree;

void NewTreeRoot() {
  void* memory = pc::dos::Alloc(sizeof(DirNode));
  if (memory == nullptr) FatalOutOfMemory();
  DirNode* root = new (memory) DirNode();
  std::memset(root->line, ' ', 30);
  root->line[30] = '\0';
  root->line[0] = '\\';
  Tree.root = Tree.append_point = Tree.current_node = root;
}

void FreeTree() {
  DirNode* node = Tree.root;
  while (node != nullptr) {
    DirNode* next = node->next;
    FreeFileEntries(node);
    node->~DirNode();
    pc::dos::Free(node);
    node = next;
  }
  Tree.root = Tree.append_point = Tree.current_node = nullptr;
}

}  // namespace vexloadi
