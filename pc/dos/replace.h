// How a file created through DOS replaces what its name held: the bytes go
// to a hidden file beside the name, which takes the name when it is closed
// after writes that all succeeded. Until then the name holds what it held
// before (or nothing); a failed write, a failed close or a kill leaves it so.
// Only pc/dos includes this header.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/internal.h"

namespace pc::dos::detail {

// A created file on its way to its name.
struct Replacement {
  bool active = false;
  int fd = -1;            // the hidden file, as the creating handle holds it
  std::string folder;     // the real host folder of the name
  std::string name;       // the host name the file takes
  std::string dos;        // the DOS name it is known by
  std::string hidden;     // the host name it is written under, in `folder`
  bool replaces = false;  // the name holds a file now
  bool failed = false;    // a write did not go through: the name keeps its file
  std::string HiddenPath() const { return folder + "/" + hidden; }
  std::string FinalPath() const { return folder + "/" + name; }
};

// Whether a host name is one of the hidden files: never listed, never a DOS
// name.
bool IsHiddenReplacement(std::string_view host_name);

// A fresh hidden name for a file to take the name `name`. It may still be
// taken in its folder (by a run or a machine before): the file is created
// exclusively, and another name tried.
std::string NewHiddenName();
constexpr int kHiddenNameTries = 16;

// Marks the newly created hidden file `fd` as written by this process, so
// that no other run takes it for a leftover, and gives it `mode`.
void HoldHidden(int fd, mode_t mode);

// Gives the written file its name (or, failed, removes it) and closes `fd`.
// Returns a DOS error code: kOk when the name holds the new file.
uint16_t FinishReplacement(int fd, Replacement& replacement);

// The file of a failed replacement is gone, so a program that deletes the
// name to clean up after it must not delete what the name held before: the
// next delete of that name is done already. Any other call by path forgets
// it.
void NoteFailedReplacement(const Replacement& replacement, const struct stat* kept);
bool TakeFailedReplacement(const HostPath& resolved);
void ForgetFailedReplacement();

// The names of a folder as DOS sees them: hidden files of replacements left
// out (and removed when their run has ended without finishing them), the
// names of this run's replacements on their way added.
void TidyFolderNames(int folder_fd, const std::string& folder, std::vector<std::string>* names);

// The replacements on their way, held by open handles (files.cpp).
std::vector<const Replacement*> PendingReplacements();
// What a path leads to while a replacement of its name is on its way: the
// file being written (resolve.cpp calls it for every path it resolves).
void SeePendingReplacement(HostPath* resolved);
// The same for one entry of a folder listing: false when no replacement
// of that name is on its way.
bool PendingEntry(const std::string& folder, const std::string& host_name, HostEntry* entry);

}  // namespace pc::dos::detail
