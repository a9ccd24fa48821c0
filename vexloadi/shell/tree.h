// The directory tree of the shell: one node per directory in scan order,
// each with its display line of connector characters and name.
#pragma once

#include "pc/pc.h"

namespace vexloadi {

struct FileEntry;

struct DirNode {
  char line[31] = {};  // 30 columns of the tree line and a terminator
  uint8_t depth = 0;   // 0 for the root, at most kMaxDirDepth
  DirNode* next = nullptr;
  DirNode* previous = nullptr;
  FileEntry* files = nullptr;  // the directory's listed files
};

constexpr int kMaxDirDepth = 9;
// The longest directory path (without drive) the shell lists: what the path
// line shows, columns 10 to 79.
constexpr int kMaxListedPath = 70;
// Lines of the tree pane.
constexpr int kTreePaneRows = 11;

struct TreeState {
  DirNode* root = nullptr;
  DirNode* append_point = nullptr;  // where the next node is linked
  DirNode* current_node = nullptr;  // the highlighted directory
  // The part of the current path that NodePath does not rebuild: empty for
  // a whole drive, the named directory's parent path for a flat tree.
  char PathPrefix[81] = "";
  int scan_depth = 0;  // 0 outside a scan

  // Forgets the tree without freeing it (tests, after a new boot).
  void Reset() { *this = TreeState{}; }
};

extern TreeState Tree;

void NewTreeRoot();
DirNode* NewDirNode(const char* name, int depth);
// Scans a directory ("C:" for a drive's root, forward slashes below):
// its files go to the file lists, its subdirectories (unless flat) become
// nodes, recursively.
void ScanDirectory(const char* path, bool flat);
void DrawTreeConnectors();
DirNode* InsertFirstChild(DirNode* parent, const char* name);
void UnlinkLeafNode(DirNode* node);
// Rebuilds the current path (cut back to the prefix by the caller) for a
// node.
void NodePath(const DirNode* node);
void ShowTreePage(const DirNode* top);
void HighlightNode(const DirNode* node, int row, uint8_t attribute);
void SelectNode(DirNode* node, int row);
void FreeTree();
// The root's line for a tree of the one directory of the current path
// (".\DWG" for \ACAD\DWG, ".\" for a drive's root directory).
void FlatMode();

// The node's name: its line from column 2 * depth to the first blank.
void NodeName(const DirNode* node, char* buffer13);

}  // namespace vexloadi
