// Created files take their names only when they are finished.
#include "pc/dos/replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "pc/core/machine.h"
#include "pc/dos/files.h"

namespace pc::dos::detail {
namespace {

// ".vexlo-new-PID-SERIAL-NANOSECONDS": begins with a period, so that other
// software takes it for hidden too; the process, the machine's serial and
// the clock keep names apart, and a name taken all the same (by a machine
// before this one in the process) is passed over when the file is created.
constexpr std::string_view kHiddenPrefix = ".vexlo-new-";

struct FailedReplacement {
  bool noted = false;
  std::string path;   // the final host path
  bool kept = false;  // an old file stayed under it
  dev_t device = 0;
  ino_t inode = 0;
};

struct HiddenNames {
  unsigned serial = 0;
};

FailedReplacement& LastFailed() {
  return pc::TheMachine().Part<FailedReplacement>();
}

uint16_t ErrorOf(int host_errno) {
  return host_errno == EIO ? kWriteFault : kAccessDenied;
}

}  // namespace

bool IsHiddenReplacement(std::string_view host_name) {
  if (host_name.substr(0, kHiddenPrefix.size()) != kHiddenPrefix) return false;
  std::string_view rest = host_name.substr(kHiddenPrefix.size());
  return !rest.empty() && rest.find_first_not_of("0123456789-") == std::string_view::npos;
}

std::string NewHiddenName() {
  unsigned& serial = pc::TheMachine().Part<HiddenNames>().serial;
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  char name[64];
  std::snprintf(name, sizeof name, "%.*s%ld-%u-%ld", int(kHiddenPrefix.size()),
                kHiddenPrefix.data(), long(getpid()), ++serial, long(now.tv_nsec));
  return name;
}

void HoldHidden(int fd, mode_t mode) {
  // The lock lasts while the file is open here; a leftover is a hidden file
  // nobody holds.
  flock(fd, LOCK_EX | LOCK_NB);
  fchmod(fd, mode);
}

uint16_t FinishReplacement(int fd, Replacement& r) {
  const std::string hidden = r.HiddenPath();
  const std::string final_path = r.FinalPath();
  uint16_t error = kOk;
  if (r.failed) {
    error = kAccessDenied;
  } else if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    // What a failing disk did not take is not in the file: it is no
    // finished file.
    error = ErrorOf(errno);
  } else {
    int result;
    do {
      if (r.replaces) {
        result = rename(hidden.c_str(), final_path.c_str());
      } else {
        // A name made meanwhile by someone else is not replaced.
        result =
            renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
          struct stat info = {};
          if (lstat(final_path.c_str(), &info) == 0) {
            errno = EEXIST;
          } else {
            result = rename(hidden.c_str(), final_path.c_str());
          }
        }
      }
    } while (result != 0 && errno == EINTR);
    if (result != 0) error = ErrorOf(errno);
  }
  if (error != kOk) unlink(hidden.c_str());
  // The data are on the disk: a close that fails now has lost nothing.
  close(fd);
  ForgetListing(r.folder);
  if (error != kOk) {
    struct stat kept = {};
    NoteFailedReplacement(r, lstat(final_path.c_str(), &kept) == 0 ? &kept : nullptr);
  }
  r = Replacement{};
  return error;
}

void NoteFailedReplacement(const Replacement& r, const struct stat* kept) {
  FailedReplacement& failed = LastFailed();
  failed = FailedReplacement{};
  failed.noted = true;
  failed.path = r.FinalPath();
  failed.kept = kept != nullptr;
  if (kept != nullptr) {
    failed.device = kept->st_dev;
    failed.inode = kept->st_ino;
  }
}

bool TakeFailedReplacement(const HostPath& resolved) {
  FailedReplacement failed = LastFailed();
  LastFailed() = FailedReplacement{};
  if (!failed.noted || !resolved.has_last || resolved.device) return false;
  const HostEntry& entry = resolved.last;
  if (entry.state == EntryState::kMissing) {
    return !failed.kept && resolved.NewHostPath() == failed.path;
  }
  return failed.kept && entry.real == failed.path && entry.info.st_dev == failed.device &&
         entry.info.st_ino == failed.inode;
}

void ForgetFailedReplacement() {
  LastFailed() = FailedReplacement{};
}

void TidyFolderNames(int folder_fd, const std::string& folder, std::vector<std::string>* names) {
  std::erase_if(*names, [&](const std::string& name) {
    if (!IsHiddenReplacement(name)) return false;
    // Held by nobody, it is what a run that was killed left: removed. A
    // folder we cannot open or write keeps it, unlisted all the same.
    if (folder_fd >= 0) {
      int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(folder_fd, name.c_str(), 0);
        close(fd);
      }
    }
    return true;
  });
  for (const Replacement* r : PendingReplacements()) {
    if (r->folder == folder && !r->replaces &&
        std::find(names->begin(), names->end(), r->name) == names->end()) {
      names->push_back(r->name);
    }
  }
}

void SeePendingReplacement(HostPath* resolved) {
  if (!resolved->has_last || resolved->device || resolved->chain.empty()) return;
  HostEntry& entry = resolved->last;
  for (const Replacement* r : PendingReplacements()) {
    bool same = entry.state == EntryState::kFound
                    ? entry.real == r->FinalPath()
                    : entry.state == EntryState::kMissing && r->folder == resolved->dir() &&
                          r->dos == entry.dos;
    if (!same) continue;
    struct stat info = {};
    if (fstat(r->fd, &info) != 0) return;
    if (entry.state == EntryState::kMissing) {
      entry.name = r->name;
      entry.dos = r->dos;
    }
    entry.state = EntryState::kFound;
    entry.real = r->HiddenPath();
    entry.info = info;
    return;
  }
}

bool PendingEntry(const std::string& folder, const std::string& host_name, HostEntry* entry) {
  for (const Replacement* r : PendingReplacements()) {
    if (r->folder != folder || r->name != host_name) continue;
    struct stat info = {};
    if (fstat(r->fd, &info) != 0) return false;
    entry->state = EntryState::kFound;
    entry->name = host_name;
    entry->dos = r->dos;
    entry->real = r->HiddenPath();
    entry->info = info;
    return true;
  }
  return false;
}

}  // namespace pc::dos::detail
