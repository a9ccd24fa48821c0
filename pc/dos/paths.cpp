// The one crossing from DOS paths to host paths: drive letters, 8.3 names
// looked up case-insensitively, aliases, and the rules that keep a path
// inside its drive.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>

#include "pc/core/machine.h"
#include "pc/core/program.h"
#include "pc/core/regs.h"
#include "pc/dos/files.h"
#include "pc/dos/internal.h"
#include "pc/dos/replace.h"

namespace pc::dos::detail {
namespace {

// A program's end when its critical-error handler answers "abort".
constexpr int kCriticalAbortExitCode = 2;

// A listing is trusted again only when the folder has not changed for this
// long before it was read: host time stamps are coarse, and a change in the
// same tick as the read would leave the same time stamp behind.
constexpr time_t kSettledSeconds = 2;
// Listings kept at most; more forget them all (a folder read again costs
// what it did the first time).
constexpr size_t kCachedListings = 1 << 16;

// The listing of a folder, kept while the folder is unchanged: the same
// folder (device and inode), the same time stamps of its last change, and
// no name given in it since. Then its entries are the same and a fresh
// reading would name them the same.
struct CachedListing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified = {};
  timespec changed = {};
  uint64_t names_given = 0;  // FolderNames::given when it was named
  std::shared_ptr<const Listing> listing;
};

struct ListingCacheRecord {
  std::unordered_map<std::string, CachedListing> listings;  // by real folder
};

std::unordered_map<std::string, CachedListing>& ListingCache() {
  return pc::TheMachine().Part<ListingCacheRecord>().listings;
}

// A copy under way: the name its destination was given, for its create.
struct PendingCopy {
  std::string folder;
  std::string dos;
};

PendingCopy& Pending() {
  return pc::TheMachine().Part<PendingCopy>();
}

struct FolderNamesRecord {
  std::unordered_map<std::string, FolderNames> folders;
};

struct InjectedErrors {
  int host_errno = 0;
  int count = 0;
  int skip = 0;  // calls that still succeed before the failures
};

InjectedErrors& Injected() {
  return pc::TheMachine().Part<InjectedErrors>();
}

// Set while the program's critical-error handler runs.
struct CriticalErrorState {
  bool in_handler = false;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The kept listing of `folder` when it still holds, `info` being the
// folder's stat now; else null.
std::shared_ptr<const Listing> KeptListing(const std::string& folder, const struct stat& info) {
  auto& cache = ListingCache();
  auto cached = cache.find(folder);
  if (cached == cache.end()) return nullptr;
  const CachedListing& c = cached->second;
  if (c.device != info.st_dev || c.inode != info.st_ino || !SameTime(c.modified, info.st_mtim) ||
      !SameTime(c.changed, info.st_ctim)) {
    return nullptr;
  }
  auto names = FolderTables().find(folder);
  if (names == FolderTables().end() || names->second.given != c.names_given) return nullptr;
  return c.listing;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

uint16_t MapHostError(int host_errno, uint16_t not_found_error) {
  switch (host_errno) {
    case ENOENT:
      return not_found_error;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EXDEV:
      return kNotSameDevice;
    case ENOMEM:
      return kInsufficientMemory;
    case EBADF:
      return kInvalidHandle;
    default:
      return kAccessDenied;
  }
}

// The names of `folder`, from a listing when it was not read yet; null
// when it cannot be read.
FolderNames* NamesOfFolder(const std::string& folder) {
  auto& tables = FolderTables();
  auto known = tables.find(folder);
  if (known != tables.end() && known->second.listed) return &known->second;
  if (!ListFolder(folder, false)) return nullptr;
  known = tables.find(folder);
  return known == tables.end() ? nullptr : &known->second;
}

// Looks up one DOS name in a host folder by the folder's names: the name
// stands for the host name it was given to, or for nothing. A name nobody
// has yet may belong to an entry made since the folder was last read.
HostEntry Lookup(int drive, const std::vector<std::string>& chain, const std::string& spelled) {
  const std::string& folder = chain.back();
  std::string dos = UpperAscii(spelled);
  FolderNames* names = NamesOfFolder(folder);
  if (names == nullptr) {
    // A folder that may be entered but not read: only names spelled as the
    // host has them open in it.
    for (const std::string& name : {dos, LowerAscii(spelled), spelled}) {
      HostEntry entry = FollowEntry(drive, chain, name, dos);
      if (entry.state != EntryState::kMissing) return entry;
    }
    return HostEntry{};
  }
  auto bound = names->host_of.find(dos);
  if (bound == names->host_of.end()) {
    ListFolder(folder, false);
    bound = names->host_of.find(dos);
  }
  if (bound == names->host_of.end() || bound->second.empty()) {
    HostEntry missing;
    missing.dos = dos;
    return missing;
  }
  // Missing, its name kept: the host name that a file created by this
  // name may take again.
  return FollowEntry(drive, chain, bound->second, dos);
}

// The host name that the DOS name `spelled` stands for in `folder` by the
// folder's names alone; null when the names cannot tell (a folder not
// listed, a name not given, a name kept for a file that has gone).
const std::string* NamedHostName(const std::string& folder, const std::string& spelled) {
  auto& tables = FolderTables();
  auto known = tables.find(folder);
  if (known == tables.end() || !known->second.listed) return nullptr;
  auto bound = known->second.host_of.find(UpperAscii(spelled));
  if (bound == known->second.host_of.end() || bound->second.empty()) return nullptr;
  return &bound->second;
}

}  // namespace

std::unordered_map<std::string, FolderNames>& FolderTables() {
  return pc::TheMachine().Part<FolderNamesRecord>().folders;
}

std::string ClaimNewName(const HostPath& path) {
  FolderNames& names = FolderTables()[path.dir()];
  const std::string& dos = path.last.dos;
  // The host name the name was kept for: a copy's (the source's), or one
  // whose file went.
  const std::string& kept = path.last.name;
  std::vector<const std::string*> candidates;
  PendingCopy& pending = Pending();
  if (pending.folder == path.dir() && pending.dos == dos && !kept.empty()) {
    candidates.push_back(&kept);
  }
  pending = PendingCopy{};
  candidates.push_back(&path.last_spelled);
  if (!kept.empty()) candidates.push_back(&kept);
  for (const std::string* name : candidates) {
    std::string host = path.dir() + "/" + *name;
    struct stat info = {};
    if (lstat(host.c_str(), &info) != 0 && errno == ENOENT) {
      BindName(&names, dos, *name);
      return host;
    }
  }
  return std::string();
}

void FolderMoved(const std::string& from, const std::string& to) {
  auto& tables = FolderTables();
  std::vector<std::string> moved;
  for (const auto& [folder, names] : tables) {
    if (PathWithin(folder, from)) moved.push_back(folder);
  }
  for (const std::string& folder : moved) {
    auto node = tables.extract(folder);
    node.key() = to + folder.substr(from.size());
    tables.insert(std::move(node));
  }
  ForgetAllListings();
}

void ForgetAllNames() {
  // A new table counts its names from nought again.
  ForgetAllListings();
  FolderTables().clear();
  Pending() = PendingCopy{};
}

DriveTable& Drives() {
  return pc::TheMachine().Part<DriveTable>();
}

void NoteFileActivity() {
  if (pc::MachineExists()) pc::TheMachine().NoteActivity();
}

bool PathWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

HostEntry FollowEntry(int drive, const std::vector<std::string>& chain, const std::string& name,
                      const std::string& dos, const struct stat* link) {
  HostEntry entry;
  entry.name = name;
  entry.dos = dos;
  std::string path = chain.back() + "/" + name;
  struct stat own = {};
  if (link == nullptr) {
    if (lstat(path.c_str(), &own) != 0) return entry;
    link = &own;
  }
  if (!S_ISLNK(link->st_mode)) {
    entry.state = EntryState::kFound;
    entry.real = std::move(path);
    entry.info = *link;
    return entry;
  }
  entry.state = EntryState::kRefused;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return entry;  // dangling, or a loop of links
  std::string real = resolved;
  std::free(resolved);
  struct stat info = {};
  if (!PathWithin(real, Drives().drives[drive].root) || stat(real.c_str(), &info) != 0) {
    return entry;
  }
  if (S_ISDIR(info.st_mode)) {
    for (const std::string& above : chain) {
      if (PathWithin(above, real)) return entry;
    }
  }
  entry.state = EntryState::kFound;
  entry.real = real;
  entry.info = info;
  return entry;
}

uint16_t ResolvePath(const char* path, bool wildcards, HostPath* out, FolderCheck check) {
  *out = HostPath{};
  if (path == nullptr) return kPathNotFound;
  DriveTable& table = Drives();
  std::string_view rest(path);
  int drive = table.current;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = UpperAscii(rest.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') return kPathNotFound;
    drive = letter - 'A';
    rest.remove_prefix(2);
  }
  if (drive < 0 || drive >= kDriveCount || !table.drives[drive].mapped) return kPathNotFound;
  const Drive& d = table.drives[drive];

  std::vector<std::string_view> tokens;
  tokens.reserve(8);
  for (size_t start = 0; start <= rest.size();) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    tokens.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  // "X\", "X\.", "X\.." and "" name a folder; anything else ends in a name.
  std::string_view final_token = tokens.back();
  bool names_folder = final_token.empty() || final_token == "." || final_token == "..";

  std::vector<std::string> parts;
  if (rest.empty() || !IsSeparator(rest[0])) parts = d.current;
  parts.reserve(parts.size() + tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view token = tokens[i];
    if (token.empty() || token == ".") continue;
    if (token == "..") {
      // At the root ".." stays there, as under DOS.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    bool is_last = i + 1 == tokens.size();
    std::string cut;
    if (!CutToShortName(token, wildcards && is_last, &cut)) {
      return is_last ? kFileNotFound : kPathNotFound;
    }
    parts.push_back(std::move(cut));
  }

  out->drive = drive;
  size_t folders = names_folder ? parts.size() : parts.size() - 1;
  out->chain.reserve(folders + 1);
  out->dos_dirs.reserve(folders);
  out->chain.push_back(d.root);
  for (size_t i = 0; i < folders; ++i) {
    if (check == FolderCheck::kByOpen) {
      const std::string* host = NamedHostName(out->chain.back(), parts[i]);
      // Not named yet: the host decides, and may name the folder's entries.
      if (host == nullptr) return ResolvePath(path, wildcards, out, FolderCheck::kEach);
      out->chain.push_back(out->chain.back() + "/" + *host);
      out->dos_dirs.push_back(UpperAscii(parts[i]));
      out->proven = false;
      continue;
    }
    HostEntry entry = Lookup(drive, out->chain, parts[i]);
    if (entry.state != EntryState::kFound || !S_ISDIR(entry.info.st_mode)) return kPathNotFound;
    out->chain.push_back(std::move(entry.real));
    out->dos_dirs.push_back(std::move(entry.dos));
  }
  if (names_folder) return kOk;

  out->has_last = true;
  out->last_spelled = parts.back();
  out->device = !wildcards && IsDeviceName(parts.back());
  if (!wildcards && !out->device) out->last = Lookup(drive, out->chain, parts.back());
  // A name not there yet is known by the name the program gave.
  if (out->last.state == EntryState::kMissing) out->last.dos = UpperAscii(parts.back());
  SeePendingReplacement(out);
  return kOk;
}

namespace {

int OpenHostFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Reads the names of the open folder `fd`, "." and ".." left out.
bool ReadNames(int fd, std::vector<std::string>* names) {
  alignas(dirent64) char buffer[16384];
  names->reserve(32);
  for (;;) {
    ssize_t length = getdents64(fd, buffer, sizeof buffer);
    if (length < 0) return false;
    if (length == 0) return true;
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
      at += entry->d_reclen;
    }
  }
}

// Reads `folder` afresh from `fd`, its open (-1 when the open failed, errno
// set), remembers the listing while the folder does not change, and leaves
// the folder open in `out`. Only searches take injected errors.
bool ReadFolder(int fd, const std::string& folder, bool injectable, OpenFolder* out) {
  int failure = 0;
  if (fd < 0) {
    // A folder that is there but cannot be opened fails as a listing that
    // cannot be read: its stale listing forgotten, an injected error taken.
    failure = errno;
    struct stat info = {};
    if (stat(folder.c_str(), &info) != 0) return false;
  }
  auto& cache = ListingCache();
  int injected = 0;
  if (injectable && TakeInjectedError(&injected)) failure = injected;
  struct stat info = {};
  if (failure == 0 && fstat(fd, &info) != 0) failure = errno;
  if (failure == 0) {
    if (std::shared_ptr<const Listing> kept = KeptListing(folder, info)) {
      out->listing = std::move(kept);
      out->fd = fd;
      out->info = info;
      return true;
    }
  }
  cache.erase(folder);
  timespec read_at = {};
  clock_gettime(CLOCK_REALTIME, &read_at);
  std::vector<std::string> names;
  if (failure == 0 && !ReadNames(fd, &names)) failure = errno;
  if (failure != 0) {
    if (fd >= 0) close(fd);
    errno = failure;
    return false;
  }
  // Leftovers of killed runs are removed at a reading; a folder that holds
  // a hidden file (one being written, or one that could not be removed) is
  // read again every time, so that none is left once its run has ended.
  bool tidy = std::none_of(names.begin(), names.end(),
                           [](const std::string& name) { return IsHiddenReplacement(name); });
  TidyFolderNames(fd, folder, &names);
  // Searches return the entries in the order of their DOS names, so that
  // every run of a program sees a folder the same way.
  FolderNames& folder_names = FolderTables()[folder];
  Listing named = NameEntries(&folder_names, std::move(names));
  auto by_dos_name = [](const NamedEntry& a, const NamedEntry& b) { return a.dos < b.dos; };
  // Folders of 8.3 names in upper case are in that order already.
  if (!std::is_sorted(named.begin(), named.end(), by_dos_name)) {
    std::sort(named.begin(), named.end(), by_dos_name);
  }
  auto listing = std::make_shared<const Listing>(std::move(named));

  bool settled = read_at.tv_sec - info.st_mtim.tv_sec >= kSettledSeconds &&
                 read_at.tv_sec - info.st_ctim.tv_sec >= kSettledSeconds;
  if (settled && tidy) {
    if (cache.size() >= kCachedListings) cache.clear();
    CachedListing& entry = cache[folder];
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    entry.modified = info.st_mtim;
    entry.changed = info.st_ctim;
    entry.names_given = folder_names.given;
    entry.listing = listing;
  }
  out->listing = std::move(listing);
  out->fd = fd;
  out->info = info;
  return true;
}

}  // namespace

std::shared_ptr<const Listing> ListFolder(const std::string& folder, bool fresh) {
  if (!fresh) {
    struct stat info = {};
    if (stat(folder.c_str(), &info) != 0) return nullptr;
    if (std::shared_ptr<const Listing> kept = KeptListing(folder, info)) return kept;
  } else {
    ForgetListing(folder);
  }
  OpenFolder read;
  if (!ReadFolder(OpenHostFolder(folder), folder, fresh, &read)) return nullptr;
  close(read.fd);
  return read.listing;
}

bool ReadOpenFolder(const std::string& folder, OpenFolder* out) {
  return ReadFolder(OpenHostFolder(folder), folder, true, out);
}

FolderRead ReadFolderByNames(const std::string& folder, OpenFolder* out) {
  open_how how = {};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  int fd = int(syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how));
  if (fd < 0) return FolderRead::kUnproven;
  return ReadFolder(fd, folder, true, out) ? FolderRead::kRead : FolderRead::kFailed;
}

void ForgetListing(const std::string& folder) {
  ListingCache().erase(folder);
}

void ForgetAllListings() {
  ListingCache().clear();
}

uint8_t HiddenAndDirectoryOf(const std::string& name, const struct stat& info) {
  uint8_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= kAttrDirectory;
  if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

uint8_t ReadOnlyOf(const struct stat& info, int dir_fd, const char* path) {
  // A file nobody may write is read-only even for a user the host lets
  // write anything.
  bool no_write_bits = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (!S_ISDIR(info.st_mode) && (no_write_bits || faccessat(dir_fd, path, W_OK, 0) != 0)) {
    return kAttrReadOnly;
  }
  return 0;
}

uint8_t AttributesOf(const std::string& name, const struct stat& info, const std::string& real) {
  return HiddenAndDirectoryOf(name, info) | ReadOnlyOf(info, AT_FDCWD, real.c_str());
}

namespace {

void PackFields(int64_t year, int month, int day, int hour, int minute, int second, uint16_t* date,
                uint16_t* time) {
  if (year < 1980) {
    *date = (1 << 5) | 1;  // 1 January 1980, the first day DOS knows
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = uint16_t((127 << 9) | (12 << 5) | 31);
    *time = uint16_t((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = uint16_t(((year - 1980) << 9) | (month << 5) | day);
  *time = uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

int64_t SecondOfDay(const tm& local) {
  return int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

void PackDosTime(time_t when, uint16_t* date, uint16_t* time) {
  tm local = {};
  localtime_r(&when, &local);
  PackFields(int64_t(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
             local.tm_min, local.tm_sec, date, time);
}

void DosTimes::Pack(time_t when, uint16_t* date, uint16_t* time) {
  constexpr int64_t kHour = 3600;
  // Times beyond all of DOS's dates are left to the plain conversion.
  constexpr int64_t kFarOff = int64_t(1) << 40;
  if (when > kFarOff || when < -kFarOff) {
    PackDosTime(when, date, time);
    return;
  }
  int64_t number = when >= 0 ? when / kHour : -((kHour - 1 - when) / kHour);
  Hour& hour = hours_[uint64_t(number) % hours_.size()];
  if (hour.number != number) {
    hour = Hour{};
    hour.number = number;
  }
  // An hour met once is not worth the two conversions.
  if (hour.uses < 2 && ++hour.uses == 2) {
    time_t start = time_t(number * kHour);
    time_t end = time_t(start + kHour - 1);
    tm first = {};
    tm last = {};
    localtime_r(&start, &first);
    localtime_r(&end, &last);
    hour.steady = first.tm_year == last.tm_year && first.tm_yday == last.tm_yday &&
                  SecondOfDay(last) - SecondOfDay(first) == kHour - 1;
    hour.year = int64_t(first.tm_year) + 1900;
    hour.month = first.tm_mon + 1;
    hour.day = first.tm_mday;
    hour.seconds = SecondOfDay(first);
  }
  if (hour.uses < 2 || !hour.steady) {
    PackDosTime(when, date, time);
    return;
  }
  int64_t second = hour.seconds + (when - number * kHour);
  PackFields(hour.year, hour.month, hour.day, int(second / 3600), int(second / 60 % 60),
             int(second % 60), date, time);
}

time_t UnpackDosTime(uint16_t date, uint16_t time) {
  tm local = {};
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  local.tm_isdst = -1;
  return mktime(&local);
}

HostErrorOutcome OnHostError(int host_errno, int drive, bool writing, bool ignorable,
                             uint16_t not_found_error) {
  // The critical error numbers of DOS (DI for the handler); the extended
  // error code of each is 19 more.
  int critical = -1;
  switch (host_errno) {
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      critical = 0x02;  // drive not ready
      break;
    case EIO:
      critical = writing ? 0x0A : 0x0B;  // write fault, read fault
      break;
    case EROFS:
      if (writing) critical = 0x00;  // write protect
      break;
    default:
      break;
  }
  if (critical < 0) return {HostErrorAction::kFail, MapHostError(host_errno, not_found_error)};
  HostErrorOutcome own = {HostErrorAction::kFail, uint16_t(19 + critical)};

  // A critical error inside the handler is failed at once, as DOS does.
  bool& in_handler = pc::TheMachine().Part<CriticalErrorState>().in_handler;
  if (in_handler || pc::GetVector(0x24) == 0) return own;
  pc::Regs regs;
  // AH: a disk error (bit 7 clear) in the data area, fail and retry always
  // allowed, ignore only for reads and writes, bit 0 for writing. AL: the
  // drive, 0 = A.
  uint8_t ah = 0x18 | 0x06 | (ignorable ? 0x20 : 0x00) | (writing ? 0x01 : 0x00);
  regs.ax = uint16_t((ah << 8) | uint8_t(drive));
  regs.di = uint16_t(critical);
  in_handler = true;
  struct Leave {
    bool& in_handler;
    ~Leave() { in_handler = false; }
  } leave{in_handler};
  pc::Int86(0x24, regs);
  switch (regs.al()) {
    case 0:
      if (ignorable) return {HostErrorAction::kIgnore, 0};
      return {HostErrorAction::kFail, kFail};
    case 1:
      return {HostErrorAction::kRetry, 0};
    case 2:
      in_handler = false;
      pc::dos::Exit(kCriticalAbortExitCode);
    default:
      return {HostErrorAction::kFail, kFail};
  }
}

bool TakeInjectedError(int* host_errno) {
  InjectedErrors& injected = Injected();
  if (injected.count <= 0) return false;
  if (injected.skip > 0) {
    --injected.skip;
    return false;
  }
  --injected.count;
  *host_errno = injected.host_errno;
  return true;
}

}  // namespace pc::dos::detail

namespace pc::dos {

uint16_t CopyName(const char* source, const char* folder, char* name13) {
  detail::NoteFileActivity();
  detail::HostPath from;
  if (uint16_t error = detail::ResolvePath(source, false, &from)) return error;
  if (!from.has_last || from.device) return kAccessDenied;
  if (from.last.state != detail::EntryState::kFound) return kFileNotFound;
  detail::HostPath to;
  if (detail::ResolvePath(folder, false, &to) != kOk) return kPathNotFound;
  std::string dir = to.dir();
  if (to.has_last) {
    if (to.last.state != detail::EntryState::kFound || !S_ISDIR(to.last.info.st_mode)) {
      return kPathNotFound;
    }
    dir = to.last.real;
  }
  // Read afresh when changed, so that a file of the source's host name
  // already there is known by its name.
  if (!detail::ListFolder(dir, false)) return kPathNotFound;
  std::string dos = detail::NameNewEntry(&detail::FolderTables()[dir], from.last.name);
  detail::Pending() = {dir, dos};
  std::memcpy(name13, dos.c_str(), std::min<size_t>(dos.size(), 12) + 1);
  name13[12] = '\0';
  return kOk;
}

void FailHostCallsForTest(int host_errno, int count, int skip) {
  detail::Injected() = {host_errno, count, skip};
}

}  // namespace pc::dos
