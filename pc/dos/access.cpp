// The read-only attribute of the entries of a folder being searched, asked
// of the host only where the entry's stat cannot tell.
//
// The host says whether a file may be written by access(W_OK), one call per
// file. Where the answer follows from the stat alone, the call is spared: on
// a file system that keeps permissions in the mode bits (no permission
// check of its own) and is not mounted read-only, with no security module
// that answers for files, a regular file of the user's own, neither
// immutable nor a mount of its own, may be written exactly when its owner's
// write bit is set. Anywhere else the host is asked, as before.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/core/machine.h"
#include "pc/dos/files.h"
#include "pc/dos/internal.h"

namespace pc::dos::detail {
namespace {

// File systems whose write permission is the mode bits' (and ACLs', which
// do not apply to the owner).
constexpr long kExt4Magic = 0xEF53;  // ext2, ext3 and ext4
constexpr long kXfsMagic = 0x58465342;
constexpr long kTmpfsMagic = 0x01021994;
// statfs flags: the flags are filled in (the kernel's ST_VALID, which the C
// library does not name).
constexpr long kFlagsValid = 0x0020;

// What the host decides access by, the same for the whole run.
struct HostAccessRules {
  bool known = false;
  // No security module that can refuse a file's access: SELinux and Smack
  // can; AppArmor checks opens, not access.
  bool no_file_policy = false;
  gid_t unmapped_gid = 65534;  // how a group outside this user namespace shows
  // access() answers for the real user, which the machine never changes.
  uid_t user = 0;
};

// The start of a small host file; false with errno set when it cannot be
// read.
bool ReadSmallFile(const char* path, std::string* text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[256];
  ssize_t length = read(fd, buffer, sizeof buffer);
  int failure = errno;
  close(fd);
  if (length < 0) {
    errno = failure;
    return false;
  }
  text->assign(buffer, size_t(length));
  return true;
}

const HostAccessRules& Rules() {
  HostAccessRules& rules = pc::TheMachine().Part<HostAccessRules>();
  if (rules.known) return rules;
  rules.known = true;
  rules.user = getuid();
  // SELinux and Smack always give the process a context here; without a
  // module that gives one the file is there and its read fails. AppArmor's
  // context is also in a file of its own.
  std::string current, apparmor;
  if (!ReadSmallFile("/proc/self/attr/current", &current)) {
    rules.no_file_policy = errno == EINVAL;
  } else {
    rules.no_file_policy =
        ReadSmallFile("/proc/self/attr/apparmor/current", &apparmor) && apparmor == current;
  }
  std::string overflow;
  if (ReadSmallFile("/proc/sys/kernel/overflowgid", &overflow)) {
    unsigned long gid = std::strtoul(overflow.c_str(), nullptr, 10);
    if (gid != 0) rules.unmapped_gid = gid_t(gid);
  }
  return rules;
}

void StatOfStatx(const struct statx& x, struct stat* info) {
  *info = {};
  info->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  info->st_ino = x.stx_ino;
  info->st_mode = x.stx_mode;
  info->st_nlink = x.stx_nlink;
  info->st_uid = x.stx_uid;
  info->st_gid = x.stx_gid;
  info->st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
  info->st_size = off_t(x.stx_size);
  info->st_blksize = blksize_t(x.stx_blksize);
  info->st_blocks = blkcnt_t(x.stx_blocks);
  info->st_atim = {time_t(x.stx_atime.tv_sec), long(x.stx_atime.tv_nsec)};
  info->st_mtim = {time_t(x.stx_mtime.tv_sec), long(x.stx_mtime.tv_nsec)};
  info->st_ctim = {time_t(x.stx_ctime.tv_sec), long(x.stx_ctime.tv_nsec)};
}

}  // namespace

bool FolderAccess::Stat(const char* name, struct stat* info) {
  struct statx x = {};
  if (statx(dir_fd_, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &x) != 0) {
    // A host without statx (or one that forbids it, as old container
    // sandboxes do): every answer comes from the host.
    if (errno != ENOSYS && errno != EPERM) return false;
    plain_ = false;
    return fstatat(dir_fd_, name, info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  constexpr uint64_t kNeeded = STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
  constexpr uint32_t kBasic = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID;
  plain_ = (x.stx_attributes_mask & kNeeded) == kNeeded && (x.stx_attributes & kNeeded) == 0 &&
           (x.stx_mask & kBasic) == kBasic;
  StatOfStatx(x, info);
  return true;
}

uint8_t FolderAccess::ReadOnly(const struct stat& info, const char* name) {
  if (S_ISDIR(info.st_mode)) return 0;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAttrReadOnly;
  if (plain_ && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) && OwnerBitDecides() &&
      info.st_uid == user_ && info.st_gid != unmapped_gid_) {
    return 0;
  }
  return ReadOnlyOf(info, dir_fd_, name);
}

bool FolderAccess::OwnerBitDecides() {
  if (decides_ >= 0) return decides_ != 0;
  decides_ = 0;
  struct statfs fs = {};
  const HostAccessRules& rules = Rules();
  if (!rules.no_file_policy || fstatfs(dir_fd_, &fs) != 0) return false;
  unmapped_gid_ = rules.unmapped_gid;
  user_ = rules.user;
  bool mode_bits = fs.f_type == kExt4Magic || fs.f_type == kXfsMagic || fs.f_type == kTmpfsMagic;
  bool writable = (fs.f_flags & kFlagsValid) != 0 && (fs.f_flags & ST_RDONLY) == 0;
  decides_ = mode_bits && writable ? 1 : 0;
  return decides_ != 0;
}

}  // namespace pc::dos::detail
