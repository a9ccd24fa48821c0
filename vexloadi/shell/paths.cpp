/*
 * Turns the current drive and directory into DOS paths, and uses one as the search pattern that
 * fills the tree's current node with files of that directory.
 */
#include "vexloadi/shell/paths.h"

#include "common/text.h"
#include "pc/pc.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/settings.h"

namespace vexloadi {

void BuildDirPath(char* buffer, const char* name, int append) {
  const char drive = char('A' + Startup.CurrentDrive - 1);
  const char* separator = std::strlen(Shell.CurrentPath) > 1 ? "\\" : "";
  FormatCut(buffer, kPathBytes, "%c:%s%s%s", drive, Shell.CurrentPath, separator,
            append ? name : "");
}

void ListNamedFileDirectory(const char* named_file) {
  if (Tree.current_node == nullptr) return;
  const size_t length = std::strlen(named_file);
  // PLAN.SLD ends in D and selects slides; PLAN.DWG, or an empty name, selects drawings.
  const bool slide = length > 0 && named_file[length - 1] == 'D';
  const FileFilter spec = FileList.FileSpec;
  // The shared filter is swapped for this search only; without the restore below, the filespec in
  // force before would be lost.
  FileList.FileSpec = slide ? FileFilter::kSlides : FileFilter::kDrawings;
  char pattern[kPathBytes];
  BuildDirPath(pattern, "*.*", 1);
  pc::dos::FindRecord record{};
  for (uint16_t error = pc::dos::FindFirst(pattern, 0, &record); error == pc::dos::kOk;
       error = pc::dos::FindNext(&record)) {
    InsertFileEntry(record, Tree.current_node);
  }
  FileList.FileSpec = spec;
}

}  // namespace vexloadi
