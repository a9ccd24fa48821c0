// The shell's models: the directory tree with its connectors and paths, and
// the threaded, sorted file lists with their lines and queries.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/core/text_screen.h"
#include "tests/support/machine.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

// Checks the shell's directory tree and file lists by calling their functions directly and
// comparing the results with literal text or with a sorted reference set. The tree, the shell's
// path and the file list settings are program-wide state, so each test begins with a booted
// machine, reset state, both file kinds admitted and a fresh root, and ends by freeing the tree.
// Tests then build nodes and entries by hand, without reading a disk, and read them back through
// the fixture's helpers for drawn lines, paths and names.
class ShellModel : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.Boot();
    ResetProgramState();
    FileList.FileSpec = FileFilter::kBoth;
    NewTreeRoot();
  }
  void TearDown() override { FreeTree(); }

  vexlo_test::TestMachine machine_;

  // The tree's lines, trailing blanks cut, as UTF-8.
  static std::vector<std::string> Lines() {
    // Follows the next links from the root, so the result also shows the order of the nodes. A
    // line of blanks alone becomes an empty string, because npos + 1 is 0 and the erase starts
    // there.
    std::vector<std::string> lines;
    for (DirNode* n = Tree.root; n != nullptr; n = n->next) {
      std::string line;
      for (int i = 0; i < 30; ++i) pc::AppendUtf8(line, pc::Cp437ToUnicode(uint8_t(n->line[i])));
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  }

  static std::string PathOf(const DirNode* node) {
    // NodePath works on Shell.CurrentPath, so the prefix is copied in first; without it the path
    // of an earlier call would still be there. The shell's current path is overwritten by each use
    // of this helper.
    std::strcpy(Shell.CurrentPath, Tree.PathPrefix);
    NodePath(node);
    return Shell.CurrentPath;
  }

  static pc::dos::FindRecord Found(const char* name, uint32_t size = 100, uint16_t date = 0,
                                   uint16_t time = 0) {
    // Fields not set here stay zero, so tests that pass only a name get date 0 and time 0.
    pc::dos::FindRecord r{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.size = size;
    r.date = date;
    r.time = time;
    return r;
  }

  static std::vector<std::string> Names(DirNode* dir) {
    std::vector<std::string> names;
    for (FileEntry* e = FirstFile(dir->files); e != nullptr; e = NextFile(e)) {
      // Thirteen bytes hold the longest DOS name: eight characters, a dot, three more and the
      // terminator.
      char name[13];
      EntryFileName(e, name);
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(ShellModel, ConnectorsShowTheTreeAsScanned) {
  NewDirNode("A", 1);
  // The parent is not passed: depth 2 directly after A at depth 1 makes X a child of A, so nodes
  // must be created in scan order, each directory before its contents.
  DirNode* x = NewDirNode("X", 2);
  DirNode* b = NewDirNode("B", 1);
  DrawTreeConnectors();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\\", "├─A", "│ └─X", "└─B"}));
  EXPECT_EQ(PathOf(Tree.root), "\\");
  EXPECT_EQ(PathOf(x), "\\A\\X");
  EXPECT_EQ(PathOf(b), "\\B");
}

TEST_F(ShellModel, MakingAndRemovingDirectoriesKeepsTheConnectorsRight) {
  DirNode* a = NewDirNode("A", 1);
  DirNode* x = NewDirNode("X", 2);
  NewDirNode("Y", 3);
  DirNode* b = NewDirNode("B", 1);
  DrawTreeConnectors();
  ASSERT_EQ(Lines(), (std::vector<std::string>{"\\", "├─A", "│ └─X", "│   └─Y", "└─B"}));

  // Under a node with children the new one comes first with a tee; under a
  // childless node it gets a corner.
  DirNode* n = InsertFirstChild(a, "N");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\\", "├─A", "│ ├─N", "│ └─X", "│   └─Y", "└─B"}));
  DirNode* c = InsertFirstChild(b, "C");
  EXPECT_EQ(Lines().back(), "  └─C");
  EXPECT_EQ(PathOf(c), "\\B\\C");

  // The last child goes: its earlier sibling turns to a corner and the bar
  // that ran past that sibling's descendants is blanked.
  UnlinkLeafNode(c);
  // Unlinking only takes the node out of the tree. The test still has to destroy it and then give
  // back its memory, in that order.
  c->~DirNode();
  pc::dos::Free(c);
  // Y directly follows X in the list, and it must go first: X can be unlinked as a leaf only once
  // its child is gone.
  DirNode* y = x->next;
  UnlinkLeafNode(y);
  y->~DirNode();
  pc::dos::Free(y);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\\", "├─A", "│ ├─N", "│ └─X", "└─B"}));
  UnlinkLeafNode(x);
  x->~DirNode();
  pc::dos::Free(x);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\\", "├─A", "│ └─N", "└─B"}));
  EXPECT_EQ(PathOf(n), "\\A\\N");
}

TEST_F(ShellModel, AFlatTreeIsTheNamedDirectoryAndItsPath) {
  std::strcpy(Shell.CurrentPath, "\\ACAD\\DWG");
  // The prefix is the parent of the current path, so the single node stands for the remaining
  // part, DWG. Its line reads .\DWG, while NodeName gives the name without the leading dot and
  // backslash.
  std::strcpy(Tree.PathPrefix, "\\ACAD");
  FlatMode();
  DrawTreeConnectors();
  Tree.root->depth = 1;
  EXPECT_EQ(Lines(), (std::vector<std::string>{".\\DWG"}));
  EXPECT_EQ(PathOf(Tree.root), "\\ACAD\\DWG");
  char name[13];
  NodeName(Tree.root, name);
  EXPECT_STREQ(name, "DWG");
  DirNode* created = InsertFirstChild(Tree.root, "NEW");
  EXPECT_EQ(PathOf(created), "\\ACAD\\DWG\\NEW");
}

TEST_F(ShellModel, FilesAreSortedByNameThenDrawingBeforeSlide) {
  DirNode* dir = Tree.root;
  InsertFileEntry(Found("PART.SLD"), dir);
  InsertFileEntry(Found("PART.DWG"), dir);
  InsertFileEntry(Found("A.DWG"), dir);
  EXPECT_EQ(InsertFileEntry(Found("README.TXT"), dir), nullptr);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A.DWG", "PART.DWG", "PART.SLD"}));

  // A name already listed only takes the new size.
  FileEntry* again = InsertFileEntry(Found("PART.DWG", 999, 0x1234, 0x4321), dir);
  // The second record's date, 0x1234, holds day 20 in its low five bits. The day staying 0 shows
  // that the first record's date was kept.
  EXPECT_EQ(again->size, 999);
  EXPECT_EQ(again->day, 0u);
  EXPECT_EQ(Names(dir).size(), 3u);

  // The filter: drawings only, slides only.
  FreeFileEntries(dir);
  FileList.FileSpec = FileFilter::kDrawings;
  EXPECT_EQ(InsertFileEntry(Found("S.SLD"), dir), nullptr);
  FileList.FileSpec = FileFilter::kSlides;
  EXPECT_EQ(InsertFileEntry(Found("D.DWG"), dir), nullptr);
  EXPECT_NE(InsertFileEntry(Found("S.SLD"), dir), nullptr);
}

// Every way of inserting and removing keeps the threaded tree an in-order
// list in both directions, and each removal names the entry that takes the
// removed one's place.
TEST_F(ShellModel, InsertionAndRemovalKeepTheListSortedBothWays) {
  // The fixed seed keeps the test repeatable. Sixty draws from 80 possible names bring in
  // duplicates, which the set and the list must both absorb.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    DirNode* dir = Tree.root;
    std::set<std::string> reference;
    for (int i = 0; i < 60; ++i) {
      char name[13];
      std::snprintf(name, sizeof name, "F%02u.%s", unsigned(random() % 40),
                    random() % 2 ? "DWG" : "SLD");
      InsertFileEntry(Found(name), dir);
      reference.insert(name);
    }
    while (!reference.empty()) {
      std::vector<std::string> names = Names(dir);
      // Plain string order matches the list's order here because every base name has three
      // characters, so the extension decides only between equal names, DWG before SLD.
      std::vector<std::string> sorted(reference.begin(), reference.end());
      ASSERT_EQ(names, sorted);
      std::vector<std::string> backwards;
      // The reference is not empty and the names have just matched it, so there is a first entry
      // to start from.
      FileEntry* last = FirstFile(dir->files);
      while (NextFile(last) != nullptr) last = NextFile(last);
      for (FileEntry* e = last; e != nullptr; e = PrevFile(e)) {
        char n[13];
        EntryFileName(e, n);
        backwards.insert(backwards.begin(), n);
      }
      ASSERT_EQ(backwards, sorted);

      size_t index = random() % sorted.size();
      FileEntry* e = FirstFile(dir->files);
      for (size_t i = 0; i < index; ++i) e = NextFile(e);
      FileEntry* next = RemoveFileEntry(e, dir);
      reference.erase(sorted[index]);
      if (reference.empty()) {
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(dir->files, nullptr);
      } else {
        ASSERT_NE(next, nullptr);
        char n[13];
        EntryFileName(next, n);
        // With F01, F05 and F09 listed, removing F05 must give F09, and removing F09, the last,
        // must give F05. The index cannot fall below zero, since this branch is reached only if
        // another name remains.
        const std::string& expected =
            index + 1 < sorted.size() ? sorted[index + 1] : sorted[index - 1];
        EXPECT_EQ(n, expected);
      }
    }
  }
}

TEST_F(ShellModel, TheFileLineShowsSizeDateAndTwelveHourTime) {
  struct Row {
    // Packed as DOS does: years since 1980 above bit 9, the month above bit 5, then the day; hours
    // above bit 11 and minutes above bit 5. Thus 9 means 1989, and 127 means 2107, shown as 07.
    // Hour 0 prints as 12a and hour 12 as 12p.
    uint16_t date, time;
    bool tagged;
    // Code page 437 bytes, converted before the comparison; the leading \x10 is the tag mark ►,
    // and an untagged line has a blank there.
    const char* line;
  };
  const Row rows[] = {
      // 3 May 1989 14:07, tagged.
      {uint16_t((9 << 9) | (5 << 5) | 3), uint16_t((14 << 11) | (7 << 5)), true,
       "\x10PLAN     DWG      512    5-03-89    2:07p"},
      {uint16_t((9 << 9) | (5 << 5) | 3), uint16_t((0 << 11) | (30 << 5)), false,
       " PLAN     DWG      512    5-03-89   12:30a"},
      {uint16_t((9 << 9) | (5 << 5) | 3), uint16_t((12 << 11) | (0 << 5)), false,
       " PLAN     DWG      512    5-03-89   12:00p"},
      // Every year DOS holds shows its own two digits.
      {uint16_t((11 << 9) | (1 << 5) | 2), uint16_t((9 << 11) | (5 << 5)), false,
       " PLAN     DWG      512    1-02-91    9:05a"},
      {uint16_t((16 << 9) | (12 << 5) | 31), uint16_t((23 << 11) | (59 << 5)), false,
       " PLAN     DWG      512   12-31-96   11:59p"},
      {uint16_t((25 << 9) | (7 << 5) | 4), uint16_t((8 << 11) | (0 << 5)), false,
       " PLAN     DWG      512    7-04-05    8:00a"},
      {uint16_t((47 << 9) | (1 << 5) | 1), uint16_t((13 << 11) | (45 << 5)), false,
       " PLAN     DWG      512    1-01-27    1:45p"},
      {uint16_t((127 << 9) | (12 << 5) | 31), uint16_t((23 << 11) | (59 << 5)), false,
       " PLAN     DWG      512   12-31-07   11:59p"},
  };
  for (const Row& row : rows) {
    // The list must be emptied for each row: a PLAN.DWG already listed would take only the new
    // size and keep the previous row's date and time.
    FreeFileEntries(Tree.root);
    FileEntry* e = InsertFileEntry(Found("PLAN.DWG", 512, row.date, row.time), Tree.root);
    e->tagged = row.tagged;
    // The cleared full window puts the line at the top left, so the screen text must begin with
    // it. Both strings are UTF-8, so cutting by the expected byte count is exact.
    pc::con::Window(1, 1, 80, 25);
    pc::con::ClrScr();
    FormatFileLine(e);
    std::string screen = pc::ScreenText(pc::TheMachine().screen);
    std::string expected;
    for (const char* c = row.line; *c != '\0'; ++c)
      pc::AppendUtf8(expected, pc::Cp437ToUnicode(uint8_t(*c)));
    EXPECT_EQ(screen.substr(0, expected.size()), expected);

    // Back to a find record: the packed date with its real year, and the
    // time without seconds.
    pc::dos::FindRecord record = EntryToFindRecord(e);
    EXPECT_STREQ(record.name, "PLAN.DWG");
    EXPECT_EQ(record.date, row.date);
    EXPECT_EQ(record.time, row.time);
  }
}

TEST_F(ShellModel, TheViewersQueriesWalkTheCurrentDirectory) {
  // The queries below take no directory argument; they work on the current node, which has to be
  // set first.
  Tree.current_node = Tree.root;
  char buffer[16];
  EXPECT_FALSE(HasNthFile(0));
  EXPECT_FALSE(NthFileName(0, buffer, 0));
  std::strcpy(buffer, "PLAN.DWG");
  EXPECT_EQ(NeighbourFile(buffer, 1), 0);

  for (const char* n : {"PLAN.DWG", "A.DWG", "PLAN.SLD", "Z.DWG"})
    InsertFileEntry(Found(n), Tree.root);
  // Positions count from zero in sorted order: A.DWG, PLAN.DWG, PLAN.SLD, Z.DWG.
  EXPECT_TRUE(HasNthFile(3));
  EXPECT_FALSE(HasNthFile(4));
  // A last argument of 1 asks for the padded form, 14 characters and a terminator, which fits the
  // 16-byte buffer; 0 asks for the dotted name.
  ASSERT_TRUE(NthFileName(1, buffer, 1));
  EXPECT_STREQ(buffer, "PLAN     DWG  ");
  ASSERT_TRUE(NthFileName(1, buffer, 0));
  EXPECT_STREQ(buffer, "PLAN.DWG");
  // Past the end: the last file, and false.
  EXPECT_FALSE(NthFileName(9, buffer, 0));
  EXPECT_STREQ(buffer, "Z.DWG");

  std::strcpy(buffer, "PLAN.DWG");
  // The buffer is both input and output: 1 steps forward and 0 back. At either end the call
  // returns 0 and the name stays as it was.
  EXPECT_EQ(NeighbourFile(buffer, 1), 1);
  EXPECT_STREQ(buffer, "PLAN.SLD");
  EXPECT_EQ(NeighbourFile(buffer, 0), 1);
  EXPECT_STREQ(buffer, "PLAN.DWG");
  std::strcpy(buffer, "A.DWG");
  EXPECT_EQ(NeighbourFile(buffer, 0), 0);
  EXPECT_STREQ(buffer, "A.DWG");
  std::strcpy(buffer, "Z.DWG");
  EXPECT_EQ(NeighbourFile(buffer, 1), 0);
  EXPECT_EQ(FindFileEntry("NOPE.DWG"), nullptr);
}

TEST_F(ShellModel, ARenamedEntryKeepsItsTagOrLeavesTheTotals) {
  DirNode* dir = Tree.root;
  for (const char* n : {"D.DWG", "B.DWG", "F.DWG", "A.DWG", "C.DWG", "E.DWG"})
    InsertFileEntry(Found(n, 10), dir);
  Tree.current_node = dir;
  // D has two subtrees: its successor moves into it on removal.
  FileEntry* d = FindFileEntry("D.DWG");
  TagFile(d, 0, true, false);
  // The old pointer is not used after this call; the test goes on with the entry returned.
  FileEntry* renamed = ReplaceRenamedEntry(d, "DD.DWG", dir);
  ASSERT_NE(renamed, nullptr);
  char name[13];
  EntryFileName(renamed, name);
  EXPECT_STREQ(name, "DD.DWG");
  EXPECT_TRUE(renamed->tagged);
  EXPECT_EQ(FileList.TaggedCount, 1);

  // DD.TXT is not a listed kind, so no entry replaces the old one. The call returns the following
  // entry, E.DWG, and the tagged file's count and 10 bytes leave the totals.
  FileEntry* next = ReplaceRenamedEntry(renamed, "DD.TXT", dir);
  EntryFileName(next, name);
  EXPECT_STREQ(name, "E.DWG");
  EXPECT_EQ(FileList.TaggedCount, 0);
  EXPECT_EQ(FileList.TaggedBytes, 0);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A.DWG", "B.DWG", "C.DWG", "E.DWG", "F.DWG"}));
}

}  // namespace
