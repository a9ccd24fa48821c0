// Files by handle, and the calls that change a file by its path (delete,
// rename, attributes).
#include "pc/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/core/machine.h"
#include "pc/dos/internal.h"
#include "pc/dos/read_ahead.h"
#include "pc/dos/replace.h"
#include "pc/printer/printer.h"

namespace pc::detail {
void DosStdoutWrite(const char* bytes, size_t count);
}  // namespace pc::detail

namespace pc::dos {
namespace {

using detail::EntryState;
using detail::HostErrorAction;
using detail::HostErrorOutcome;
using detail::HostPath;

// A DOS program has 20 handles, the five standard devices among them.
constexpr int kHandleCount = 20;
constexpr int kStandardHandles = 5;
constexpr uint16_t kStdin = 0;
constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;
constexpr uint16_t kStdprn = 4;

enum class Kind { kFree, kFile, kNul, kCon };

struct OpenFile {
  Kind kind = Kind::kFree;
  int fd = -1;
  int drive = 0;
  bool readable = false;
  bool writable = false;
  // A date and time set by the program stay when it writes afterwards, as
  // under DOS; the host would stamp every write.
  bool stamp_set = false;
  timespec stamp = {};
  // A handle that created its file: the file takes its name at the close.
  detail::Replacement replacement;
  // A handle opened for reading only reads ahead, and keeps its position
  // there.
  bool reads_ahead = false;
  detail::ReadAhead ahead;
};

struct HandleTable {
  std::array<OpenFile, kHandleCount> handles;
  // A machine that ends with files open leaves no descriptor behind.
  ~HandleTable() {
    for (OpenFile& file : handles) {
      if (file.kind != Kind::kFile || file.fd < 0) continue;
      // Never closed, a created file never takes its name.
      if (file.replacement.active) unlink(file.replacement.HiddenPath().c_str());
      close(file.fd);
    }
  }
};

std::array<OpenFile, kHandleCount>& Handles() {
  return pc::TheMachine().Part<HandleTable>().handles;
}

OpenFile* FileOf(uint16_t handle) {
  if (handle < kStandardHandles || handle >= kHandleCount) return nullptr;
  OpenFile& file = Handles()[handle];
  return file.kind == Kind::kFree ? nullptr : &file;
}

int FreeHandle() {
  for (int handle = kStandardHandles; handle < kHandleCount; ++handle) {
    if (Handles()[handle].kind == Kind::kFree) return handle;
  }
  return -1;
}

int HostOpen(const std::string& path, int flags, mode_t mode) {
  int injected = 0;
  if (detail::TakeInjectedError(&injected)) {
    errno = injected;
    return -1;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens a host file, asking the critical-error handler about disk errors.
uint16_t OpenWithRetry(const std::string& path, int flags, mode_t mode, int drive, bool writing,
                       int* fd) {
  for (;;) {
    *fd = HostOpen(path, flags, mode);
    if (*fd >= 0) return kOk;
    HostErrorOutcome outcome = detail::OnHostError(errno, drive, writing, false, kFileNotFound);
    if (outcome.action != HostErrorAction::kRetry) return outcome.error;
  }
}

uint16_t TakeHandle(int handle, Kind kind, int fd, int drive, uint8_t access, uint16_t* out) {
  OpenFile& file = Handles()[handle];
  file = OpenFile{};
  file.kind = kind;
  file.fd = fd;
  file.drive = drive;
  file.readable = access != kOpenWrite;
  file.writable = access != kOpenRead;
  *out = uint16_t(handle);
  return kOk;
}

Kind DeviceKind(const std::string& name) {
  return detail::UpperAscii(name.substr(0, name.find('.'))) == "NUL" ? Kind::kNul : Kind::kCon;
}

// Whether the program holds the host file `info` describes open under any
// handle. One file can have several DOS names here (a linked folder, two
// drives on one folder), which it never has under DOS.
// The handle's DOS file position.
off_t PositionOf(const OpenFile& file) {
  return file.reads_ahead ? file.ahead.position : lseek(file.fd, 0, SEEK_CUR);
}

// A write changes what other handles read ahead of the same file.
void ForgetReadAheadOf(const OpenFile& writer) {
  struct stat written = {};
  bool known = false;
  for (OpenFile& file : Handles()) {
    if (file.kind != Kind::kFile || !file.reads_ahead || file.ahead.length == 0) continue;
    if (!known && fstat(writer.fd, &written) != 0) {
      // Not knowing which file was written, none is trusted.
      for (OpenFile& other : Handles()) other.ahead.Forget();
      return;
    }
    known = true;
    if (file.ahead.device == written.st_dev && file.ahead.inode == written.st_ino)
      file.ahead.Forget();
  }
}

bool HeldOpen(const struct stat& info) {
  for (const OpenFile& file : Handles()) {
    struct stat held = {};
    if (file.kind == Kind::kFile && fstat(file.fd, &held) == 0 && held.st_dev == info.st_dev &&
        held.st_ino == info.st_ino) {
      return true;
    }
  }
  return false;
}

// The handle that creates the file a path names (one that failed too), if any.
OpenFile* CreatingHandleOf(const HostPath& resolved) {
  const detail::HostEntry& entry = resolved.last;
  for (OpenFile& file : Handles()) {
    const detail::Replacement& r = file.replacement;
    if (file.kind != Kind::kFile || !r.active) continue;
    if (entry.state == EntryState::kFound &&
        (entry.real == r.HiddenPath() || entry.real == r.FinalPath())) {
      return &file;
    }
    if (entry.state == EntryState::kMissing && r.folder == resolved.dir() && r.dos == entry.dos) {
      return &file;
    }
  }
  return nullptr;
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void ApplyStamp(const OpenFile& file) {
  timespec times[2] = {{0, UTIME_OMIT}, file.stamp};
  futimens(file.fd, times);
}

}  // namespace

uint16_t Open(const char* path, uint8_t mode, uint16_t* handle) {
  detail::NoteFileActivity();
  detail::ForgetFailedReplacement();
  uint8_t access = mode & 7;
  if (access > kOpenReadWrite) return kInvalidAccess;
  HostPath resolved;
  if (uint16_t error = detail::ResolvePath(path, false, &resolved)) return error;
  if (!resolved.has_last) return kAccessDenied;
  int slot = FreeHandle();
  if (slot < 0) return kTooManyOpenFiles;
  if (resolved.device) {
    return TakeHandle(slot, DeviceKind(resolved.last_spelled), -1, resolved.drive, access, handle);
  }
  const detail::HostEntry& entry = resolved.last;
  if (entry.state != EntryState::kFound) return kFileNotFound;
  // Folders, pipes and devices of the host are no DOS files (and a pipe
  // would hang the open).
  if (!S_ISREG(entry.info.st_mode)) return kAccessDenied;
  int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  if (entry.real == resolved.dir() + "/" + entry.name) flags |= O_NOFOLLOW;
  int fd = -1;
  if (uint16_t error =
          OpenWithRetry(entry.real, flags, 0, resolved.drive, access != kOpenRead, &fd)) {
    return error;
  }
  TakeHandle(slot, Kind::kFile, fd, resolved.drive, access, handle);
  struct stat opened = {};
  if (access == kOpenRead && fstat(fd, &opened) == 0) {
    OpenFile& file = Handles()[slot];
    file.reads_ahead = true;
    file.ahead.device = opened.st_dev;
    file.ahead.inode = opened.st_ino;
  }
  return kOk;
}

uint16_t Create(const char* path, uint8_t attributes, uint16_t* handle) {
  detail::NoteFileActivity();
  detail::ForgetFailedReplacement();
  if (attributes & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
  HostPath resolved;
  if (detail::ResolvePath(path, false, &resolved) != kOk) return kPathNotFound;
  if (!resolved.has_last) return kAccessDenied;
  int slot = FreeHandle();
  if (slot < 0) return kTooManyOpenFiles;
  if (resolved.device) {
    return TakeHandle(slot, DeviceKind(resolved.last_spelled), -1, resolved.drive, kOpenReadWrite,
                      handle);
  }
  const detail::HostEntry& entry = resolved.last;
  detail::Replacement replacement;
  replacement.active = true;
  replacement.dos = entry.dos;
  mode_t mode = 0;
  switch (entry.state) {
    case EntryState::kRefused:
      // A link out of the drive: creating through it would write outside.
      return kAccessDenied;
    case EntryState::kFound: {
      if (!S_ISREG(entry.info.st_mode)) return kAccessDenied;
      if (detail::AttributesOf(entry.name, entry.info, entry.real) & kAttrReadOnly) {
        return kAccessDenied;
      }
      // Emptying a file the program is reading would lose it: a copy onto
      // itself by another name. A file being created is held by its handle.
      if (HeldOpen(entry.info)) return kAccessDenied;
      // The file a link leads to is replaced; the link stays.
      size_t slash = entry.real.rfind('/');
      replacement.folder = entry.real.substr(0, slash);
      replacement.name = entry.real.substr(slash + 1);
      replacement.replaces = true;
      mode = entry.info.st_mode & 07777;
      break;
    }
    case EntryState::kMissing: {
      std::string host = detail::ClaimNewName(resolved);
      if (host.empty()) return kAccessDenied;
      replacement.folder = resolved.dir();
      replacement.name = host.substr(resolved.dir().size() + 1);
      mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
      break;
    }
  }
  int fd = -1;
  uint16_t error = kOk;
  for (int tries = 1;; ++tries) {
    replacement.hidden = detail::NewHiddenName();
    error = OpenWithRetry(replacement.HiddenPath(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode,
                          resolved.drive, true, &fd);
    if (error == kOk || errno != EEXIST || tries == detail::kHiddenNameTries) break;
  }
  if (error) return error;
  // A new file gets what the host gives new files; a replaced one keeps the
  // old one's permissions.
  if (replacement.replaces)
    detail::HoldHidden(fd, mode);
  else
    detail::HoldHidden(fd, mode & ~CurrentUmask());
  detail::ForgetListing(replacement.folder);
  replacement.fd = fd;
  TakeHandle(slot, Kind::kFile, fd, resolved.drive, kOpenReadWrite, handle);
  Handles()[slot].replacement = std::move(replacement);
  return kOk;
}

namespace {

// The loop of a read or a write: the host call goes on until count bytes
// have moved or the file (for a write, the disk's room) ends. A host error
// goes to the critical-error handler, which may retry, ignore (the count
// moved so far stands) or fail with a DOS error; an injected test fault
// stands for the host's error.
template <typename HostCall>
uint16_t Transfer(const OpenFile& file, bool writing, uint16_t count, uint16_t* done,
                  HostCall host_call) {
  // Nothing moves past the last position DOS can hold (see Seek).
  const off_t at = PositionOf(file);
  if (at >= 0 && at + off_t(count) > off_t(detail::kLargestDosSize)) {
    count =
        at >= off_t(detail::kLargestDosSize) ? 0 : uint16_t(off_t(detail::kLargestDosSize) - at);
  }
  size_t moved = 0;
  uint16_t error = kOk;
  while (moved < count) {
    int injected = 0;
    ssize_t n;
    if (detail::TakeInjectedError(&injected)) {
      errno = injected;
      n = -1;
    } else {
      n = host_call(moved, count - moved);
    }
    if (n > 0) {
      moved += size_t(n);
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    // A full disk is no error under DOS: the count written comes back short.
    if (writing && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    HostErrorOutcome outcome = detail::OnHostError(errno, file.drive, writing, true, kAccessDenied);
    if (outcome.action == HostErrorAction::kRetry) continue;
    if (outcome.action == HostErrorAction::kIgnore) break;
    error = outcome.error;
    break;
  }
  *done = uint16_t(moved);
  return error;
}

}  // namespace

uint16_t Read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
  detail::NoteFileActivity();
  *done = 0;
  if (handle < kStandardHandles) return kOk;  // no console input through handles here
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->kind != Kind::kFile) return kOk;
  if (!file->readable) return kAccessDenied;
  // What lies beyond the largest size DOS holds cannot be read: a read
  // there fails rather than end as the file's end would, so that a copy
  // of such a file fails instead of making a shorter one.
  const off_t largest = off_t(detail::kLargestDosSize);
  struct stat info {};
  if (count > 0 && PositionOf(*file) >= largest && fstat(file->fd, &info) == 0 &&
      info.st_size > largest) {
    return kAccessDenied;
  }
  auto* bytes = static_cast<char*>(buffer);
  return Transfer(*file, false, count, done, [&](size_t moved, size_t length) {
    if (file->reads_ahead) return file->ahead.Read(file->fd, bytes + moved, length);
    return read(file->fd, bytes + moved, length);
  });
}

uint16_t Write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
  detail::NoteFileActivity();
  *done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  if (handle == kStdin || handle == kStdout || handle == kStderr) {
    pc::detail::DosStdoutWrite(bytes, count);
    *done = count;
    return kOk;
  }
  if (handle == kStdprn) {
    for (uint16_t i = 0; i < count; ++i) PrinterOutput(uint8_t(bytes[i]));
    *done = count;
    return kOk;
  }
  if (handle < kStandardHandles) {
    // AUX leads nowhere on this PC.
    *done = count;
    return kOk;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->kind == Kind::kNul) {
    *done = count;
    return kOk;
  }
  if (file->kind == Kind::kCon) {
    pc::detail::DosStdoutWrite(bytes, count);
    *done = count;
    return kOk;
  }
  if (!file->writable) return kAccessDenied;
  ForgetReadAheadOf(*file);
  if (count == 0) {
    // Writing nothing sets the file's end at the position, as DOS does.
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0) {
      file->replacement.failed = true;
      return kAccessDenied;
    }
    return kOk;
  }
  uint16_t error = Transfer(*file, true, count, done, [&](size_t moved, size_t length) {
    return write(file->fd, bytes + moved, length);
  });
  // A write that did not go through whole makes no finished file.
  if (error != kOk || *done != count) file->replacement.failed = true;
  return error;
}

uint16_t Seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t* position) {
  detail::NoteFileActivity();
  if (origin > kSeekEnd) return kInvalidFunction;
  if (handle < kStandardHandles) {
    *position = 0;
    return kOk;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->kind != Kind::kFile) {
    *position = 0;
    return kOk;
  }
  // A host file longer than DOS can hold is seen as its first 4 GiB - 1
  // bytes: its end is there, positions stop there, as the sizes of the
  // directory search do, and nothing wraps.
  const off_t largest = off_t(detail::kLargestDosSize);
  int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : SEEK_END;
  off_t target = offset;
  struct stat info {};
  if (whence == SEEK_END && fstat(file->fd, &info) == 0 && info.st_size > largest) {
    whence = SEEK_SET;
    target = largest + offset;
  }
  off_t result = -1;
  if (file->reads_ahead) {
    // The position is the handle's own: only the end needs the host.
    if (whence == SEEK_END) {
      if (fstat(file->fd, &info) != 0) return kAccessDenied;
      target += info.st_size;
    } else if (whence == SEEK_CUR) {
      target += file->ahead.position;
    }
    if (target < 0) return kInvalidFunction;
    result = std::min(target, largest);
    file->ahead.position = result;
  } else {
    result = lseek(file->fd, target, whence);
    if (result < 0) return errno == EINVAL ? kInvalidFunction : kAccessDenied;
    if (result > largest) result = lseek(file->fd, largest, SEEK_SET);
    if (result < 0) return kAccessDenied;
  }
  *position = uint32_t(result);
  return kOk;
}

uint16_t Close(uint16_t handle) {
  detail::NoteFileActivity();
  if (handle < kStandardHandles) return kOk;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  uint16_t error = kOk;
  if (file->kind == Kind::kFile && file->replacement.active) {
    if (file->stamp_set) ApplyStamp(*file);
    error = detail::FinishReplacement(file->fd, file->replacement);
  } else if (file->kind == Kind::kFile) {
    if (file->stamp_set) ApplyStamp(*file);
    // A failing close may have lost written data; the descriptor is gone
    // either way, so there is nothing to retry.
    if (close(file->fd) != 0 && errno != EINTR) error = errno == EIO ? kWriteFault : kAccessDenied;
  }
  *file = OpenFile{};
  return error;
}

uint16_t Delete(const char* path) {
  detail::NoteFileActivity();
  HostPath resolved;
  uint16_t resolve_error = detail::ResolvePath(path, false, &resolved);
  // The file of a failed copy is gone already, and what the name held
  // before stays.
  if (detail::TakeFailedReplacement(resolved)) return kOk;
  if (resolve_error) return resolve_error;
  if (!resolved.has_last || resolved.device) return kAccessDenied;
  const detail::HostEntry& entry = resolved.last;
  // A file being created is dropped: the name keeps what it held before,
  // which a program cleaning up after a failed copy must not lose.
  if (OpenFile* creating = CreatingHandleOf(resolved)) {
    creating->replacement.failed = true;
    detail::ForgetListing(creating->replacement.folder);
    return kOk;
  }
  if (entry.state != EntryState::kFound) return kFileNotFound;
  if (S_ISDIR(entry.info.st_mode)) return kAccessDenied;
  // DOS keeps a read-only file; the host would delete it from a writable
  // folder.
  if (detail::AttributesOf(entry.name, entry.info, entry.real) & kAttrReadOnly) {
    return kAccessDenied;
  }
  std::string host = resolved.dir() + "/" + entry.name;
  for (;;) {
    int result = unlink(host.c_str());
    detail::ForgetListing(resolved.dir());
    if (result == 0) return kOk;
    HostErrorOutcome outcome =
        detail::OnHostError(errno, resolved.drive, true, false, kFileNotFound);
    if (outcome.action != HostErrorAction::kRetry) return outcome.error;
  }
}

uint16_t Rename(const char* from, const char* to) {
  detail::NoteFileActivity();
  detail::ForgetFailedReplacement();
  HostPath source;
  if (uint16_t error = detail::ResolvePath(from, false, &source)) return error;
  if (!source.has_last || source.device) return kAccessDenied;
  if (source.last.state != EntryState::kFound) return kFileNotFound;
  if (CreatingHandleOf(source) != nullptr) return kAccessDenied;
  HostPath target;
  if (uint16_t error = detail::ResolvePath(to, false, &target)) {
    return error == kFileNotFound ? uint16_t(kAccessDenied) : error;
  }
  if (target.drive != source.drive) return kNotSameDevice;
  if (!target.has_last || target.device) return kAccessDenied;
  // Never over an existing file: DOS refuses, and the host would replace it.
  if (target.last.state != EntryState::kMissing) return kAccessDenied;
  bool folder = S_ISDIR(source.last.info.st_mode);
  if (folder && target.dir() != source.dir()) return kAccessDenied;

  std::string host_from = source.dir() + "/" + source.last.name;
  std::string host_to = detail::ClaimNewName(target);
  if (host_to.empty()) return kAccessDenied;
  for (;;) {
    int result =
        renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
      // A host file system without the no-replace rename: look first.
      struct stat info = {};
      if (lstat(host_to.c_str(), &info) == 0) {
        errno = EEXIST;
      } else {
        result = rename(host_from.c_str(), host_to.c_str());
      }
    }
    detail::ForgetListing(source.dir());
    detail::ForgetListing(target.dir());
    if (result == 0) break;
    HostErrorOutcome outcome = detail::OnHostError(errno, source.drive, true, false, kFileNotFound);
    if (outcome.action != HostErrorAction::kRetry) return outcome.error;
  }

  if (folder) {
    if (host_from == source.last.real) detail::FolderMoved(host_from, host_to);
    // Current directories inside the renamed folder follow it.
    std::vector<std::string> old_path = source.dos_dirs;
    old_path.push_back(source.last.dos);
    for (detail::Drive& drive : detail::Drives().drives) {
      if (drive.mapped && drive.root == detail::Drives().drives[source.drive].root &&
          drive.current.size() >= old_path.size() &&
          std::equal(old_path.begin(), old_path.end(), drive.current.begin())) {
        drive.current[old_path.size() - 1] = target.last.dos;
      }
    }
  }
  return kOk;
}

uint16_t GetFileTime(uint16_t handle, uint16_t* date, uint16_t* time) {
  detail::NoteFileActivity();
  OpenFile* file = FileOf(handle);
  if (handle < kStandardHandles || (file != nullptr && file->kind != Kind::kFile)) {
    detail::PackDosTime(std::time(nullptr), date, time);
    return kOk;
  }
  if (file == nullptr) return kInvalidHandle;
  struct stat info = {};
  if (fstat(file->fd, &info) != 0) return kAccessDenied;
  detail::PackDosTime(info.st_mtime, date, time);
  return kOk;
}

uint16_t SetFileTime(uint16_t handle, uint16_t date, uint16_t time) {
  detail::NoteFileActivity();
  if (handle < kStandardHandles) return kOk;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->kind != Kind::kFile) return kOk;
  time_t when = detail::UnpackDosTime(date, time);
  if (when == time_t(-1)) return kAccessDenied;
  file->stamp = {when, 0};
  timespec times[2] = {{0, UTIME_OMIT}, file->stamp};
  if (futimens(file->fd, times) != 0) return kAccessDenied;
  file->stamp_set = true;
  return kOk;
}

uint16_t GetAttributes(const char* path, uint8_t* attributes) {
  detail::NoteFileActivity();
  HostPath resolved;
  if (uint16_t error = detail::ResolvePath(path, false, &resolved)) return error;
  if (!resolved.has_last) {
    *attributes = kAttrDirectory;
    return kOk;
  }
  if (resolved.device) {
    *attributes = 0;
    return kOk;
  }
  const detail::HostEntry& entry = resolved.last;
  if (entry.state != EntryState::kFound) return kFileNotFound;
  *attributes = detail::AttributesOf(entry.name, entry.info, entry.real);
  return kOk;
}

uint16_t TrueName(const char* path, char* buffer128) {
  detail::NoteFileActivity();
  HostPath resolved;
  if (uint16_t error = detail::ResolvePath(path, false, &resolved)) return error;
  std::vector<std::string> parts = resolved.dos_dirs;
  if (resolved.has_last) parts.push_back(resolved.last.dos);
  std::string name = std::string(1, char('A' + resolved.drive)) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) name += (i > 0 ? "\\" : "") + parts[i];
  if (name.size() >= 128) return kPathNotFound;
  std::memcpy(buffer128, name.c_str(), name.size() + 1);
  return kOk;
}

void ForgetReadAhead() {
  for (OpenFile& file : Handles()) file.ahead.Forget();
}

void DropOpenFiles() {
  for (OpenFile& file : Handles()) file.replacement.failed = true;
  CloseAllFiles();
}

void CloseAllFiles() {
  for (int handle = kStandardHandles; handle < kHandleCount; ++handle) {
    if (Handles()[handle].kind != Kind::kFree) Close(uint16_t(handle));
  }
}

namespace detail {
void ResetFiles() {
  CloseAllFiles();
  ForgetFailedReplacement();
}

std::vector<const Replacement*> PendingReplacements() {
  std::vector<const Replacement*> pending;
  for (const OpenFile& file : Handles()) {
    // A dropped one is no more seen.
    if (file.kind == Kind::kFile && file.replacement.active && !file.replacement.failed) {
      pending.push_back(&file.replacement);
    }
  }
  return pending;
}
}  // namespace detail

}  // namespace pc::dos
