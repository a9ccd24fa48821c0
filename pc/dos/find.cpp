// Directory searches (find first / find next). The state of a search lives
// in the reserved bytes of the program's find record, as under DOS, so that
// a program may keep one search per level of a tree walk.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "pc/dos/files.h"
#include "pc/dos/internal.h"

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
};

struct Searches {
  std::vector<SearchFolder> folders;  // numbered from 1
  std::map<std::string, uint32_t> numbers;
};

Searches& TheSearches() {
  static Searches searches;
  return searches;
}

uint32_t FolderNumber(int drive, const std::vector<std::string>& chain) {
  std::string key = std::to_string(drive);
  for (const std::string& folder : chain) key += '\n' + folder;
  Searches& searches = TheSearches();
  auto [it, inserted] = searches.numbers.try_emplace(key, uint32_t(searches.folders.size() + 1));
  if (inserted) searches.folders.push_back(SearchFolder{drive, chain, nullptr});
  return it->second;
}

uint32_t GetLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

void PutLong(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

void Fill(FindRecord* record, const std::string& name, uint8_t attributes,
          const struct stat& info) {
  record->attributes = attributes;
  detail::PackDosTime(info.st_mtime, &record->date, &record->time);
  record->size = S_ISDIR(info.st_mode)                              ? 0
                 : uint64_t(info.st_size) > detail::kLargestDosSize ? detail::kLargestDosSize
                                                                    : uint32_t(info.st_size);
  std::memset(record->name, 0, sizeof record->name);
  std::memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

uint16_t Next(FindRecord* record) {
  uint8_t* state = record->reserved;
  uint32_t number = GetLong(state + kFolderBytes);
  Searches& searches = TheSearches();
  if (state[kDriveByte] == 0 || number == 0 || number > searches.folders.size()) {
    return kNoMoreFiles;
  }
  SearchFolder& folder = searches.folders[number - 1];
  if (!folder.snapshot) folder.snapshot = detail::ListFolder(folder.chain.back(), true);
  if (!folder.snapshot) return kNoMoreFiles;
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
  for (; index < total; ++index) {
    if (index < dots) {
      std::string name = index == 0 ? "." : "..";
      if (!(mask & kAttrDirectory) || !detail::FcbMatch(pattern, detail::ToFcbName(name))) {
        continue;
      }
      const std::string& host = folder.chain[folder.chain.size() - 1 - index];
      struct stat info = {};
      if (stat(host.c_str(), &info) != 0) continue;
      Fill(record, name, kAttrDirectory, info);
    } else {
      const detail::NamedEntry& named = entries[index - dots];
      if (!detail::FcbMatch(pattern, detail::ToFcbName(named.dos))) continue;
      detail::HostEntry entry =
          detail::FollowEntry(folder.drive, folder.chain, named.host, named.dos);
      if (entry.state != EntryState::kFound) continue;
      uint8_t attributes = detail::AttributesOf(named.host, entry.info, entry.real);
      if (attributes & ~mask & kSpecial) continue;
      Fill(record, named.dos, attributes, entry.info);
    }
    PutLong(state + kIndexBytes, uint32_t(index + 1));
    return kOk;
  }
  PutLong(state + kIndexBytes, uint32_t(total));
  folder.snapshot.reset();
  return kNoMoreFiles;
}

}  // namespace

uint16_t FindFirst(const char* pattern, uint8_t attribute_mask, FindRecord* record) {
  detail::NoteFileActivity();
  std::memset(record, 0, sizeof *record);
  detail::HostPath resolved;
  if (uint16_t error = detail::ResolvePath(pattern, true, &resolved)) {
    return error == kFileNotFound ? uint16_t(kNoMoreFiles) : error;
  }
  // No volume labels on this PC.
  if (!resolved.has_last || attribute_mask == kAttrVolume) return kNoMoreFiles;

  uint32_t number = FolderNumber(resolved.drive, resolved.chain);
  SearchFolder& folder = TheSearches().folders[number - 1];
  for (;;) {
    folder.snapshot = detail::ListFolder(resolved.dir(), true);
    if (folder.snapshot) break;
    detail::HostErrorOutcome outcome =
        detail::OnHostError(errno, resolved.drive, false, false, kPathNotFound);
    if (outcome.action != detail::HostErrorAction::kRetry) return outcome.error;
  }

  uint8_t* state = record->reserved;
  state[kDriveByte] = uint8_t(resolved.drive + 1);
  FcbName fcb = detail::ToFcbName(resolved.last_spelled);
  std::memcpy(state + kPatternBytes, fcb.data(), fcb.size());
  state[kMaskByte] = attribute_mask;
  PutLong(state + kFolderBytes, number);
  PutLong(state + kIndexBytes, 0);
  return Next(record);
}

uint16_t FindNext(FindRecord* record) {
  detail::NoteFileActivity();
  return Next(record);
}

namespace detail {
void ResetSearches() {
  TheSearches() = Searches{};
}
}  // namespace detail

}  // namespace pc::dos
