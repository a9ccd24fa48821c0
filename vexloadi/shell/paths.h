// Paths of the file manager's current directory.
#pragma once

namespace vexloadi {

// The buffers the program keeps a DOS path in: drive, directory and name.
constexpr int kPathBytes = 80;

// buffer (kPathBytes) := drive letter, colon and the current directory, a
// backslash when the directory is longer than one character, then name when
// append is set: C:\ for the root, C:\DIR\PLAN.DWG for a file in \DIR.
void BuildDirPath(char* buffer, const char* name, int append);

// Lists the drawings (or, when the file shown is a slide, the slides) of the
// current directory into the tree's current node, for the viewer's F7 and
// F8 when a file was named on the command line.
void ListNamedFileDirectory(const char* named_file);

}  // namespace vexloadi
