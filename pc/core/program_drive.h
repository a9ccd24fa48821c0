// Where the program drive Z: lies. In the build the programs' own folder is
// the program drive. An installed copy keeps its programs where users may
// not write (PREFIX/lib/vexlo), but the programs write their settings beside
// themselves (VEXLO-A.CFG, VEXLO.CFG, VEXLOADI.PRM): each user gets a
// program drive of their own, seeded from the installed drive's files.
#pragma once

#include <string>

#include "pc/boundary.h"

namespace pc {

// The folder of the running executable (through /proc/self/exe, so that a
// symbolic link in PREFIX/bin leads to the installed folder).
std::string ExecutableFolder(const char* argv0);

// The installed drive's files beside an installed executable folder:
// EXE_FOLDER/../../share/vexlo/drive. Empty in the build tree.
std::string InstalledDriveFiles(const std::string& executable_folder);

// The program drive for programs in `executable_folder`: the folder itself
// in the build tree; for an installed copy the user's drive
// (`data_home`/vexlo/drive, `data_home` being $XDG_DATA_HOME or
// ~/.local/share), created when missing and given every file of the
// installed drive it lacks. The plot program, which the viewer starts from
// the program drive, is a small script there that runs the installed one.
// Files the user has there are never replaced, the script excepted. When the
// user's drive cannot be made, the installed drive's files serve, read-only,
// and `problem` says why.
std::string ProgramDriveFolder(const std::string& executable_folder, const std::string& data_home,
                               std::string* problem);

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::string UserDataHome();

}  // namespace pc
