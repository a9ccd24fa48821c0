// What the parts of the DOS file layer share: the drive table, the one
// crossing from DOS paths to host paths, folder listings, and the way host
// errors become DOS errors or critical errors.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/boundary.h"
#include "pc/dos/names.h"

namespace pc::dos::detail {

// The largest file DOS holds (4 GiB - 1). A longer host file is seen as its
// first so many bytes: sizes and positions stop there, never wrap.
constexpr uint32_t kLargestDosSize = 0xFFFFFFFF;

constexpr int kDriveCount = 26;
constexpr int kNoDrive = -1;

struct Drive {
  bool mapped = false;
  std::string root;                  // real host path of the folder, no trailing "/"
  std::vector<std::string> current;  // DOS names of the current directory below the root
};

struct DriveTable {
  std::array<Drive, kDriveCount> drives{};
  int current = 2;        // 0 = A
  std::string host_base;  // the host folder that relative host arguments start from
};

DriveTable& Drives();

// Every file service tells the machine, so that a polling program that reads
// files is not taken for idle.
void NoteFileActivity();

// Whether `path` is `folder` or lies inside it (both real paths).
bool PathWithin(const std::string& path, const std::string& folder);

// What a host entry may be followed to. Symbolic links are followed only to
// targets inside the drive, and to folders only when the target is neither
// a folder already on the way down nor above one, so every tree walk ends.
enum class EntryState { kMissing, kFound, kRefused };

struct HostEntry {
  EntryState state = EntryState::kMissing;
  std::string name;       // the name in its host folder (the link itself for a link)
  std::string dos;        // its DOS name
  std::string real;       // the real host path the entry leads to
  struct stat info = {};  // of `real`
};

// Follows the entry `name` of the host folder chain.back() under the policy
// above. `chain` holds the real folders from the drive root down; `link`,
// when given, is what lstat just said of the entry.
HostEntry FollowEntry(int drive, const std::vector<std::string>& chain, const std::string& name,
                      const std::string& dos, const struct stat* link = nullptr);

// Where a DOS path leads. The folders above the last part must exist.
struct HostPath {
  int drive = kNoDrive;               // 0 = A
  std::vector<std::string> dos_dirs;  // DOS names of the folders down to `chain.back()`
  std::vector<std::string> chain;     // real host folders from the drive root down
  bool has_last = false;              // false: the path names the folder chain.back()
  std::string last_spelled;           // the last part as the program spelled it, cut to 8.3
  HostEntry last;                     // the last part when looked up
  bool device = false;                // the last part is a device name ("NUL", "CON")
  // False when the folders on the way were taken from the names tables
  // without a look at the host (FolderCheck::kByOpen): the chain holds no
  // link only if the folder opens without following one.
  bool proven = true;

  const std::string& dir() const { return chain.back(); }
  // The host path to create the last part at, as spelled.
  std::string NewHostPath() const { return dir() + "/" + last_spelled; }
};

// How ResolvePath learns the folders on the way. kEach looks at each on the
// host. kByOpen takes them from the folders' names tables when every one is
// named there (a tree walk has just listed them), as plain folders: the
// caller then opens the last one by ReadFolderByNames, which proves the way
// or tells to resolve again with kEach. The outcome is the same either way;
// a walk saves a host call per folder on the way.
enum class FolderCheck { kEach, kByOpen };

// Resolves a DOS path ("C:\ACAD\PLAN.DWG", "..\X", "C:/A/*.*"). With
// `wildcards` the last part may hold * and ? and is not looked up. Returns
// kPathNotFound for a bad drive or a missing folder, kFileNotFound for a
// last part DOS would refuse, else 0.
uint16_t ResolvePath(const char* path, bool wildcards, HostPath* out,
                     FolderCheck check = FolderCheck::kEach);

// The entries of a host folder with their DOS names. `fresh` reads the
// folder again; otherwise a listing is reused while the folder is unchanged:
// the same folder with the same time stamps, settled when it was read, and
// no name given in it since. Null on a host error (errno set).
using Listing = std::vector<NamedEntry>;
std::shared_ptr<const Listing> ListFolder(const std::string& folder, bool fresh);
// A folder's listing as ListFolder(folder, false) gives it (a failure to
// read it may be injected), and the folder kept open so that its entries
// can be looked at without walking the whole path again.
struct OpenFolder {
  std::shared_ptr<const Listing> listing;
  int fd = -1;            // the folder; the caller closes it
  struct stat info = {};  // of the folder
};
bool ReadOpenFolder(const std::string& folder, OpenFolder* out);
// ReadOpenFolder for the folder of a path that is not proven: it is opened
// only when no part of its path is a link, which is what a resolution with
// FolderCheck::kEach would have found. kUnproven: nothing was opened or
// read (a link on the way, a folder gone, an old kernel); resolve again.
enum class FolderRead { kRead, kFailed, kUnproven };
FolderRead ReadFolderByNames(const std::string& folder, OpenFolder* out);
// The names of every host folder met, by its real path, for the whole run
// (see FolderNames).
std::unordered_map<std::string, FolderNames>& FolderTables();
// Where to create the last part of `path`, which is missing, and its name
// given to it: as the program spelled it, unless a copy's create takes the
// source's host name (see CopyName); the host name the DOS name was kept
// for when the spelled one is taken by another entry. "" when every one is
// taken.
std::string ClaimNewName(const HostPath& path);
// A folder of ours renamed: the names of the folders in it go with it.
void FolderMoved(const std::string& from, const std::string& to);
void ForgetAllNames();

// A change of ours to a folder: its listing must be read again.
void ForgetListing(const std::string& folder);
void ForgetAllListings();

// Attributes of an entry as DOS reports them. The directory and hidden
// attributes come from the name and the stat alone; read-only asks the host
// whether `path` (from `dir_fd` when relative) may be written.
uint8_t AttributesOf(const std::string& name, const struct stat& info, const std::string& real);
uint8_t HiddenAndDirectoryOf(const std::string& name, const struct stat& info);
uint8_t ReadOnlyOf(const struct stat& info, int dir_fd, const char* path);

// The entries of one open folder as a search looks at them: their lstat,
// and their read-only attribute as ReadOnlyOf gives it, asked of the host
// only when the stat cannot tell (access.cpp).
class FolderAccess {
 public:
  explicit FolderAccess(int dir_fd) : dir_fd_(dir_fd) {}
  // lstat of the entry `name`.
  bool Stat(const char* name, struct stat* info);
  // The read-only attribute of the entry `name` that Stat read last.
  uint8_t ReadOnly(const struct stat& info, const char* name);

 private:
  bool OwnerBitDecides();

  int dir_fd_ = -1;
  bool plain_ = false;  // the entry read last is neither immutable nor a mount
  int decides_ = -1;    // OwnerBitDecides once known: 0 or 1
  uid_t user_ = 0;
  gid_t unmapped_gid_ = 0;
};

// Packed DOS date and time of a host time, in local time, within DOS's range.
void PackDosTime(time_t when, uint16_t* date, uint16_t* time);
time_t UnpackDosTime(uint16_t date, uint16_t time);

// PackDosTime for the many times of one listing. Within an hour of host
// time that holds no change of the local offset and no local midnight,
// local time moves second by second with host time: from its second time
// on, such an hour costs two conversions to local time and its times none.
class DosTimes {
 public:
  void Pack(time_t when, uint16_t* date, uint16_t* time);

 private:
  struct Hour {
    int64_t number = INT64_MIN;  // host time / 3600, rounded down
    int uses = 0;
    bool steady = false;
    int64_t year = 0;  // the local date and time of day at its start
    int month = 0;
    int day = 0;
    int64_t seconds = 0;
  };
  std::array<Hour, 16> hours_{};
};

// What a failed host call turns into. `writing`: the call changes the disk.
// `ignorable`: the critical-error handler may answer "ignore" (reads and
// writes; for the rest DOS turns ignore into fail).
enum class HostErrorAction { kRetry, kIgnore, kFail };
struct HostErrorOutcome {
  HostErrorAction action = HostErrorAction::kFail;
  uint16_t error = 0;  // the DOS error code for kFail
};
HostErrorOutcome OnHostError(int host_errno, int drive, bool writing, bool ignorable,
                             uint16_t not_found_error);

// The test hook: the next `count` reads, writes, opens or folder listings
// fail with `host_errno`.
bool TakeInjectedError(int* host_errno);

// Directory searches and open files forget their state.
void ResetSearches();
void ResetFiles();

}  // namespace pc::dos::detail
