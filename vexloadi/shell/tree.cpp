/*
 * Builds, draws and edits the directory tree as one doubly linked list in display order, each
 * directory ahead of its subdirectories. There are no parent links: a node's parent is the nearest
 * earlier node of smaller depth. A node's line is both what the pane prints and where its name is
 * kept, with two cells per level ahead of the name. NewTreeRoot comes first, ScanDirectory appends
 * behind Tree.append_point, and DrawTreeConnectors adds the branches once the list is complete;
 * InsertFirstChild and UnlinkLeafNode repair the branches they touch.
 */
#include "vexloadi/shell/tree.h"

#include "common/text.h"
#include "pc/pc.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/reactions.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/screen.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

TreeState Tree;

namespace {

constexpr char kVertical = '\xB3';
constexpr char kTee = '\xC3';
constexpr char kCorner = '\xC0';
constexpr char kHorizontal = '\xC4';

DirNode* AllocNode() {
  void* memory = pc::dos::Alloc(sizeof(DirNode));
  if (memory == nullptr) FatalOutOfMemory();
  DirNode* node = new (memory) DirNode();
  std::memset(node->line, ' ', 30);
  node->line[30] = '\0';
  return node;
}

// The message goes after the text screen is given back, which clears it, as
// FatalOutOfMemory's does: written before, nobody would see it.
[[noreturn]] void TooManyNestedDirectories() {
  TermDisplay();
  RestoreTextScreen();
  pc::dos::Puts("\nToo many nested subdirectories.  Program aborting.\n");
  pc::dos::Exit(1);
}

const DirNode* Parent(const DirNode* node) {
  const DirNode* p = node->previous;
  while (p != nullptr && p->depth >= node->depth) p = p->previous;
  return p;
}

}  // namespace

void NewTreeRoot() {
  DirNode* root = AllocNode();
  root->line[0] = '\\';
  Tree.root = Tree.append_point = Tree.current_node = root;
}

DirNode* NewDirNode(const char* name, int depth) {
  if (depth > kMaxDirDepth) TooManyNestedDirectories();
  DirNode* node = AllocNode();
  size_t length = std::strlen(name);
  if (length > 12) length = 12;
  // The name starts at cell 2 * depth: at depth 9 its 12 characters fill cells 18 to 29, so a
  // kMaxDirDepth above 9 would need a longer line.
  std::memcpy(node->line + 2 * depth, name, length);
  node->depth = uint8_t(depth);
  node->previous = Tree.append_point;
  if (Tree.append_point != nullptr) Tree.append_point->next = node;
  Tree.append_point = node;
  return node;
}

void ScanDirectory(const char* path, bool flat) {
  // Tree.append_point must be path's own node on entry. It is kept here because it moves on with
  // each subdirectory, while files found later still belong to this node.
  DirNode* directory = Tree.append_point;
  char pattern[160];
  std::snprintf(pattern, sizeof pattern, "%s/*.*", path);
  pc::dos::FindRecord record{};
  constexpr uint8_t kMask = pc::dos::kAttrHidden | pc::dos::kAttrSystem | pc::dos::kAttrDirectory;
  for (uint16_t error = pc::dos::FindFirst(pattern, kMask, &record); error == pc::dos::kOk;
       error = pc::dos::FindNext(&record)) {
    if ((record.attributes & pc::dos::kAttrDirectory) == 0) {
      InsertFileEntry(record, directory);
      continue;
    }
    if (flat || record.name[0] == '.') continue;
    char subpath[160];
    std::snprintf(subpath, sizeof subpath, "%s/%s", path, record.name);
    // A host folder can lie deeper than the shell can name it; its path, cut
    // short, would name another directory. The drive letter and colon do not
    // count.
    if (std::strlen(subpath) - 2 > size_t(kMaxListedPath)) continue;
    ++Tree.scan_depth;
    NewDirNode(record.name, Tree.scan_depth);
    // The search state lives in the record, so the recursion leaves this
    // level's enumeration alone.
    ScanDirectory(subpath, flat);
    --Tree.scan_depth;
  }
}

// Working upwards, the last of a group of siblings is met first: it gets the corner and runs
// verticals up to its parent, and an earlier sibling turns the vertical it finds into a tee. For
// A, its child B, then C: C marks cell 0 of B and A, B gets a corner in cell 2, and A's vertical
// becomes a tee.
void DrawTreeConnectors() {
  DirNode* last = Tree.root;
  while (last != nullptr && last->next != nullptr) last = last->next;
  for (DirNode* p = last; p != nullptr && p != Tree.root; p = p->previous) {
    int d = p->depth;
    if (d < 1) continue;
    int c = 2 * d - 2;
    p->line[c + 1] = kHorizontal;
    if (p->line[c] == kVertical) {
      p->line[c] = kTee;
      continue;
    }
    p->line[c] = kCorner;
    for (DirNode* q = p->previous; q != nullptr && q->depth >= d; q = q->previous)
      q->line[c] = kVertical;
  }
}

DirNode* InsertFirstChild(DirNode* parent, const char* name) {
  Tree.append_point = parent;
  // NewDirNode overwrites parent->next, so the old successor is saved first and linked in again
  // below.
  DirNode* old_next = parent->next;
  int d = parent->depth + 1;
  DirNode* node = NewDirNode(name, d);
  node->next = old_next;
  if (old_next != nullptr) old_next->previous = node;
  for (int k = 0; k <= d - 2; ++k) {
    char above = parent->line[2 * k];
    // A tee or vertical in the parent's line means a sibling follows further down, so the branch
    // must run past the new node; under a corner the cell stays blank.
    node->line[2 * k] = (above == kTee || above == kVertical) ? kVertical : ' ';
  }
  node->line[2 * (d - 1)] = (old_next != nullptr && old_next->depth == d) ? kTee : kCorner;
  node->line[2 * (d - 1) + 1] = kHorizontal;
  return node;
}

// The node must have no children. It is unlinked but not freed, and Tree.append_point and
// Tree.current_node are not changed.
void UnlinkLeafNode(DirNode* node) {
  if (node->previous == nullptr) return;  // the root stays
  node->previous->next = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  int c = 2 * node->depth - 2;
  // Only removing a last sibling alters the drawing: its vertical is blanked through the nodes
  // above, and the previous sibling, if there is one, takes over the corner.
  if (c < 0 || node->line[c] != kCorner) return;
  DirNode* q = node->previous;
  while (q != nullptr && q->depth > node->depth) {
    q->line[c] = ' ';
    q = q->previous;
  }
  if (q != nullptr && q->depth == node->depth) q->line[c] = kCorner;
}

void NodeName(const DirNode* node, char* buffer13) {
  const char* name = node->line + 2 * node->depth;
  int length = 0;
  while (length < 12 && name[length] != ' ' && name[length] != '\0') ++length;
  std::memcpy(buffer13, name, size_t(length));
  buffer13[length] = '\0';
}

// Below the root, Shell.CurrentPath must already hold Tree.PathPrefix, as SelectNode arranges,
// because names are appended to it. With an empty prefix, SUB in DIR gives \DIR and then \DIR\SUB;
// going through the root would double the backslash.
void NodePath(const DirNode* node) {
  char* path = Shell.CurrentPath;
  size_t room = sizeof Shell.CurrentPath;
  if (node->depth == 0) {
    FormatCut(path, room, "%s\\", Tree.PathPrefix);
    return;
  }
  if (node->depth >= 2) {
    const DirNode* parent = Parent(node);
    if (parent != nullptr) NodePath(parent);
  }
  char name[13];
  NodeName(node, name);
  size_t used = std::strlen(path);
  if (used < room) std::snprintf(path + used, room - used, "\\%s", name);
}

void ShowTreePage(const DirNode* top) {
  SelectTreePane();
  pc::con::TextAttr(kNormalAttr);
  int row = 1;
  for (const DirNode* node = top; node != nullptr && row <= kTreePaneRows;
       node = node->next, ++row) {
    pc::con::GotoXY(1, row);
    pc::con::CPuts(node->line);
  }
}

void HighlightNode(const DirNode* node, int row, uint8_t attribute) {
  SelectTreePane();
  char name[13];
  NodeName(node, name);
  pc::con::TextAttr(attribute);
  pc::con::GotoXY(1 + 2 * node->depth, row);
  pc::con::CPuts(name);
  pc::con::TextAttr(kNormalAttr);
}

void SelectNode(DirNode* node, int row) {
  std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "%s", Tree.PathPrefix);
  NodePath(node);
  ShowPath();
  HighlightNode(node, row, uint8_t(Startup.HighlightAttr));
  Tree.current_node = node;
}

void FreeTree() {
  DirNode* node = Tree.root;
  while (node != nullptr) {
    // The link must be read before its node is freed.
    DirNode* next = node->next;
    FreeFileEntries(node);
    node->~DirNode();
    pc::dos::Free(node);
    node = next;
  }
  Tree.root = Tree.append_point = Tree.current_node = nullptr;
}

void FlatMode() {
  const char* last = std::strrchr(Shell.CurrentPath, '\\');
  const char* tail = last != nullptr ? last : "\\";
  DirNode* root = Tree.root;
  std::memset(root->line, ' ', 30);
  root->line[0] = '.';
  size_t length = std::strlen(tail);
  // The dot takes one of the 30 cells, so 29 remain: \WORK\PLANS shows as .\PLANS.
  if (length > 29) length = 29;
  std::memcpy(root->line + 1, tail, length);
}

}  // namespace vexloadi
