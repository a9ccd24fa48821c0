// Directory searches (find first / find next). The state of a search lives
// in the reserved bytes of the program's find record, as under DOS, so that
// a program may keep one search per level of a tree walk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "pc/core/machine.h"
#include "pc/dos/files.h"
#include "pc/dos/internal.h"
#include "pc/dos/replace.h"

namespace pc::dos {
namespace {

using detail::EntryState;
using detail::FcbName;

// The reserved bytes: the drive (1 = A; 0 for no search), the pattern in
// directory entry form, the attribute mask, the folder and the next entry.
constexpr size_t kDriveByte = 0;
constexpr size_t kPatternBytes = 1;
constexpr size_t kMaskByte = 12;
constexpr size_t kFolderBytes = 13;
constexpr size_t kIndexBytes = 17;
static_assert(kIndexBytes + 4 <= sizeof(FindRecord::reserved));

struct SearchFolder {
  int drive = 0;
  std::vector<std::string> chain;  // real host folders from the drive root down
  // The entries as the search's find first read them; a search goes on
  // over the folder as it was then, and the next search reads it again.
  std::shared_ptr<const detail::Listing> snapshot;
  // While a search goes on: the folder held open, so that each entry costs
  // no walk down the whole path, and the local times of its entries.
  int fd = -1;
  struct stat info = {};  // of the folder when read
  std::unique_ptr<detail::DosTimes> times;
  detail::FolderAccess access{-1};  // of `fd`
  uint64_t used = 0;
  // The folder is an entry of the one above it in the chain, not a link's
  // target: its ".." is that folder.
  bool lexical_parent = false;
};

// Searches a program leaves unfinished keep their folders open; only the
// ones used last stay so.
constexpr size_t kOpenFolders = 16;

struct Searches {
  std::vector<SearchFolder> folders;  // numbered from 1
  // By the real folder searched: the numbers of the ways to it (links can
  // lead to one folder by several).
  std::unordered_map<std::string, std::vector<uint32_t>> numbers;
  std::vector<uint32_t> open;  // the folders with an open descriptor
  uint64_t calls = 0;

  Searches() = default;
  Searches(const Searches&) = delete;
  Searches& operator=(const Searches&) = delete;
  ~Searches() {
    for (const SearchFolder& folder : folders) {
      if (folder.fd >= 0) close(folder.fd);
    }
  }
};

Searches& TheSearches() {
  return pc::TheMachine().Part<Searches>();
}

void CloseFolder(Searches& searches, uint32_t number) {
  SearchFolder& folder = searches.folders[number - 1];
  if (folder.fd < 0) return;
  close(folder.fd);
  folder.fd = -1;
  std::erase(searches.open, number);
}

// The end of a search: the next one reads the folder again.
void EndSearch(Searches& searches, uint32_t number) {
  CloseFolder(searches, number);
  SearchFolder& folder = searches.folders[number - 1];
  folder.snapshot.reset();
  folder.times.reset();
}

// Reads the folder of search `number` afresh; `proven`: as
// HostPath::proven of its path. kFailed on a host error (errno set).
detail::FolderRead ReadSearchFolder(Searches& searches, uint32_t number, bool proven) {
  EndSearch(searches, number);
  SearchFolder& folder = searches.folders[number - 1];
  detail::OpenFolder read;
  if (proven) {
    if (!detail::ReadOpenFolder(folder.chain.back(), &read)) return detail::FolderRead::kFailed;
  } else if (detail::FolderRead outcome = detail::ReadFolderByNames(folder.chain.back(), &read);
             outcome != detail::FolderRead::kRead) {
    return outcome;
  }
  folder.snapshot = std::move(read.listing);
  folder.fd = read.fd;
  folder.access = detail::FolderAccess(read.fd);
  folder.info = read.info;
  folder.times = std::make_unique<detail::DosTimes>();
  folder.used = ++searches.calls;
  searches.open.push_back(number);
  if (searches.open.size() > kOpenFolders) {
    auto oldest =
        std::min_element(searches.open.begin(), searches.open.end(), [&](uint32_t a, uint32_t b) {
          return searches.folders[a - 1].used < searches.folders[b - 1].used;
        });
    CloseFolder(searches, *oldest);
  }
  return detail::FolderRead::kRead;
}

uint32_t FolderNumber(int drive, const std::vector<std::string>& chain) {
  Searches& searches = TheSearches();
  std::vector<uint32_t>& ways = searches.numbers[chain.back()];
  for (uint32_t number : ways) {
    const SearchFolder& known = searches.folders[number - 1];
    if (known.drive == drive && known.chain == chain) return number;
  }
  uint32_t number = uint32_t(searches.folders.size() + 1);
  ways.push_back(number);
  SearchFolder& folder = searches.folders.emplace_back();
  folder.drive = drive;
  folder.chain = chain;
  if (chain.size() > 1) {
    const std::string& above = chain[chain.size() - 2];
    const std::string& here = chain.back();
    folder.lexical_parent =
        here.size() > above.size() + 1 && here.compare(0, above.size(), above) == 0 &&
        here[above.size()] == '/' && here.find('/', above.size() + 1) == std::string::npos;
  }
  return number;
}

uint32_t GetLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

void PutLong(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

void Fill(FindRecord* record, const std::string& name, uint8_t attributes, const struct stat& info,
          detail::DosTimes& times) {
  record->attributes = attributes;
  // The record is packed: its fields are written through aligned copies.
  uint16_t date = 0, time = 0;
  times.Pack(info.st_mtime, &date, &time);
  record->date = date;
  record->time = time;
  record->size = S_ISDIR(info.st_mode)                              ? 0
                 : uint64_t(info.st_size) > detail::kLargestDosSize ? detail::kLargestDosSize
                                                                    : uint32_t(info.st_size);
  std::memset(record->name, 0, sizeof record->name);
  std::memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

// `just_read`: find first has read the folder a moment ago.
uint16_t Next(FindRecord* record, bool just_read) {
  uint8_t* state = record->reserved;
  uint32_t number = GetLong(state + kFolderBytes);
  Searches& searches = TheSearches();
  if (state[kDriveByte] == 0 || number == 0 || number > searches.folders.size()) {
    return kNoMoreFiles;
  }
  SearchFolder& folder = searches.folders[number - 1];
  if (!folder.snapshot) {
    if (ReadSearchFolder(searches, number, true) != detail::FolderRead::kRead) return kNoMoreFiles;
    just_read = true;
  }
  folder.used = ++searches.calls;
  const detail::Listing& entries = *folder.snapshot;
  FcbName pattern;
  std::memcpy(pattern.data(), state + kPatternBytes, pattern.size());
  uint8_t mask = state[kMaskByte];

  // Subdirectories begin with "." and "..", as DOS returns them.
  size_t dots = folder.chain.size() > 1 ? 2 : 0;
  size_t total = dots + entries.size();
  size_t index = GetLong(state + kIndexBytes);
  // The folder may have been read again since the last call: go on after
  // the name returned last.
  if (index > dots && index <= total &&
      std::strncmp(entries[index - 1 - dots].dos.c_str(), record->name, sizeof record->name) != 0) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::strncmp(entries[i].dos.c_str(), record->name, sizeof record->name) == 0) {
        index = dots + i + 1;
        break;
      }
    }
  }

  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  // "." and ".." as their entries name them: the name, padded with spaces.
  constexpr FcbName kDot = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  constexpr FcbName kDotDot = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::string path;
  // Files being created are few and seldom: most searches meet none.
  const bool any_pending = !detail::PendingReplacements().empty();
  detail::HostEntry pending;   // of an entry being created
  detail::HostEntry followed;  // where an entry that is a link leads
  for (; index < total; ++index) {
    if (index < dots) {
      if (!(mask & kAttrDirectory) || !detail::FcbMatch(pattern, index == 0 ? kDot : kDotDot)) {
        continue;
      }
      struct stat info = {};
      if (index == 0 && just_read) {
        info = folder.info;
      } else if (index == 1 && folder.fd >= 0 && folder.lexical_parent) {
        if (fstatat(folder.fd, "..", &info, 0) != 0) continue;
      } else if (stat(folder.chain[folder.chain.size() - 1 - index].c_str(), &info) != 0) {
        continue;
      }
      Fill(record, index == 0 ? "." : "..", kAttrDirectory, info, *folder.times);
    } else {
      const detail::NamedEntry& named = entries[index - dots];
      if (!detail::FcbMatch(pattern, named.fcb)) continue;
      struct stat link = {};
      // A file being created is seen as it is so far.
      bool is_pending =
          any_pending && detail::PendingEntry(folder.chain.back(), named.host, &pending);
      if (is_pending) {
        link = pending.info;
      } else if (folder.fd >= 0) {
        if (!folder.access.Stat(named.host.c_str(), &link)) continue;
      } else {
        path = folder.chain.back() + "/" + named.host;
        if (lstat(path.c_str(), &link) != 0) continue;
      }
      const struct stat* info = &link;
      if (S_ISLNK(link.st_mode)) {
        followed = detail::FollowEntry(folder.drive, folder.chain, named.host, named.dos, &link);
        if (followed.state != EntryState::kFound) continue;
        info = &followed.info;
      }
      uint8_t attributes = detail::HiddenAndDirectoryOf(named.host, *info);
      if (attributes & ~mask & kSpecial) continue;
      if (is_pending) {
        attributes |= detail::ReadOnlyOf(*info, AT_FDCWD, pending.real.c_str());
      } else if (S_ISLNK(link.st_mode)) {
        attributes |= detail::ReadOnlyOf(*info, AT_FDCWD, followed.real.c_str());
      } else if (folder.fd >= 0) {
        attributes |= folder.access.ReadOnly(*info, named.host.c_str());
      } else {
        attributes |= detail::ReadOnlyOf(*info, AT_FDCWD, path.c_str());
      }
      Fill(record, named.dos, attributes, *info, *folder.times);
    }
    PutLong(state + kIndexBytes, uint32_t(index + 1));
    return kOk;
  }
  PutLong(state + kIndexBytes, uint32_t(total));
  EndSearch(searches, number);
  return kNoMoreFiles;
}

}  // namespace

uint16_t FindFirst(const char* pattern, uint8_t attribute_mask, FindRecord* record) {
  detail::NoteFileActivity();
  std::memset(record, 0, sizeof *record);
  detail::HostPath resolved;
  // A tree walk searches the folders it has just listed: the way down is
  // taken from their names, and opening the folder proves it.
  if (uint16_t error =
          detail::ResolvePath(pattern, true, &resolved, detail::FolderCheck::kByOpen)) {
    return error == kFileNotFound ? uint16_t(kNoMoreFiles) : error;
  }
  // No volume labels on this PC.
  if (!resolved.has_last || attribute_mask == kAttrVolume) return kNoMoreFiles;

  uint32_t number = FolderNumber(resolved.drive, resolved.chain);
  detail::FolderRead read = ReadSearchFolder(TheSearches(), number, resolved.proven);
  if (read == detail::FolderRead::kUnproven) {
    if (uint16_t error = detail::ResolvePath(pattern, true, &resolved)) {
      return error == kFileNotFound ? uint16_t(kNoMoreFiles) : error;
    }
    number = FolderNumber(resolved.drive, resolved.chain);
    read = ReadSearchFolder(TheSearches(), number, true);
  }
  while (read != detail::FolderRead::kRead) {
    detail::HostErrorOutcome outcome =
        detail::OnHostError(errno, resolved.drive, false, false, kPathNotFound);
    if (outcome.action != detail::HostErrorAction::kRetry) return outcome.error;
    read = ReadSearchFolder(TheSearches(), number, true);
  }

  uint8_t* state = record->reserved;
  state[kDriveByte] = uint8_t(resolved.drive + 1);
  FcbName fcb = detail::ToFcbName(resolved.last_spelled);
  std::memcpy(state + kPatternBytes, fcb.data(), fcb.size());
  state[kMaskByte] = attribute_mask;
  PutLong(state + kFolderBytes, number);
  PutLong(state + kIndexBytes, 0);
  return Next(record, true);
}

uint16_t FindNext(FindRecord* record) {
  detail::NoteFileActivity();
  return Next(record, false);
}

namespace detail {
void ResetSearches() {
  Searches& searches = TheSearches();
  while (!searches.open.empty()) CloseFolder(searches, searches.open.back());
  searches.folders.clear();
  searches.numbers.clear();
  searches.calls = 0;
}
}  // namespace detail

}  // namespace pc::dos
