// Drives and directories: the drive table, current drive and directories,
// making and removing directories, disk space, and host paths typed on the
// command line.
#include "pc/dos/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/core/machine.h"
#include "pc/dos/files.h"
#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

using detail::Drive;
using detail::Drives;
using detail::DriveTable;
using detail::EntryState;
using detail::HostPath;
using detail::kDriveCount;

constexpr int kDriveC = 2;
constexpr int kDriveZ = 25;
// DOS keeps at most 64 characters of a current directory, its terminator
// included, and its paths are at most "X:\" and that much.
constexpr size_t kMaxDirectoryChars = 63;
// Programs keep the free space and the used space (all less free) in
// signed longs: each is held to what one can show, and the total is their
// sum, so that the used space comes out right in 32-bit arithmetic.
constexpr uint64_t kMaxDiskFigure = 0x7FFFFFFF;

std::string HostCurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// "~/x" and relative host paths made absolute.
std::string AbsoluteHostPath(const std::string& path) {
  // Only the user's own home is expanded; "~name/x" counts as a relative path. substr(1) keeps the
  // slash, so "~/x" with HOME=/home/u becomes /home/u/x. Without HOME the result is empty, which
  // callers take as no path.
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::string();
    return std::string(home) + path.substr(1);
  }
  if (!path.empty() && path[0] == '/') return path;
  // Relative paths start from host_base, not from the folder the process is in at the time of the
  // call.
  return Drives().host_base + "/" + path;
}

// The real path of an existing host folder, or "".
std::string RealFolder(const std::string& path) {
  // Links are resolved here so that a drive root can be compared, as text, with the real path of a
  // file in HostArgToDos.
  std::string absolute = AbsoluteHostPath(path);
  if (absolute.empty()) return std::string();
  char* real = realpath(absolute.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string result = real;
  std::free(real);
  struct stat info = {};
  if (stat(result.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
  return result;
}

// Maps the drive or replaces its mapping. The current directory goes back to the root, since the
// old one need not exist under the new root. The root must already be a real path, as RealFolder
// returns it.
void Mount(int drive, const std::string& real_root) {
  Drive& d = Drives().drives[drive];
  d.mapped = true;
  d.root = real_root;
  d.current.clear();
}

std::string JoinDos(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  return joined;
}

// Turns a DOS drive number into a table index: 0 is the current drive, 1 is A:. An unmapped drive
// gives kNoDrive just as a number out of range does.
int ResolveDrive(uint8_t drive) {
  int index = drive == 0 ? Drives().current : drive - 1;
  if (index < 0 || index >= kDriveCount || !Drives().drives[index].mapped) return detail::kNoDrive;
  return index;
}

// The DOS names of the host folders and file from a drive root down to a
// real host path inside it; false when a name is not in its folder's listing.
bool DosNamesBelow(const std::string& root, const std::string& real,
                   std::vector<std::string>* names) {
  names->clear();
  if (real == root) return true;
  std::string folder = root;
  // Skips the slash after the root: for /data and /data/plans/a.dwg the first name starts at 6.
  // The root "/" is itself that slash, so there it starts at 1. The caller has checked that the
  // path lies inside the root.
  size_t start = root == "/" ? 1 : root.size() + 1;
  while (start <= real.size()) {
    size_t end = real.find('/', start);
    if (end == std::string::npos) end = real.size();
    std::string host_name = real.substr(start, end - start);
    // A DOS name exists only in the listing of its own folder, so the walk lists each level in
    // turn: /data to find "plans", then /data/plans to find "a.dwg".
    std::shared_ptr<const detail::Listing> listing = detail::ListFolder(folder, false);
    if (!listing) return false;
    auto entry = std::find_if(listing->begin(), listing->end(),
                              [&](const detail::NamedEntry& e) { return e.host == host_name; });
    if (entry == listing->end()) return false;
    names->push_back(entry->dos);
    folder = folder == "/" ? "/" + host_name : folder + "/" + host_name;
    start = end + 1;
  }
  return true;
}

// The one name of `folder` that is `name` but for the case of its letters;
// "" when there is none, or more than one and none spelled as given.
std::string BareNameInFolder(const std::string& folder, const std::string& name) {
  struct stat info = {};
  // An exact spelling wins at once, even when other names in the folder differ from it only by
  // case.
  if (stat((folder + "/" + name).c_str(), &info) == 0) return name;
  std::shared_ptr<const detail::Listing> listing = detail::ListFolder(folder, false);
  if (!listing) return std::string();
  std::string found;
  for (const detail::NamedEntry& entry : *listing) {
    if (detail::UpperAscii(entry.host) != detail::UpperAscii(name)) continue;
    // A second match makes the name ambiguous, and guessing could open the wrong file.
    if (!found.empty()) return std::string();
    found = entry.host;
  }
  return found;
}

// "NUL\NAME.EXT": the device NUL is no folder, so nothing opens it, and the
// name keeps the extension the program judges a file by.
std::string MissingFileArgument(const std::string& host_path) {
  std::string name = host_path.substr(host_path.rfind('/') + 1);
  std::string cut;
  if (!detail::CutToShortName(name, false, &cut)) {
    // When the whole name yields no short name, the extension is tried alone behind an X, which
    // substr(1) takes off again. If that fails too, the name is plain MISSING.
    size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos &&
        !detail::CutToShortName("X" + name.substr(dot), false, &extension))
      extension.clear();
    cut = "MISSING" + (extension.empty() ? std::string() : extension.substr(1));
  }
  return "NUL\\" + detail::UpperAscii(cut);
}

// Hides the characters that separate the parts of the saved drive state, and the percent sign
// itself so that Unescape can undo it exactly: "a;b" becomes "a%3Bb".
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == ';' || c == '|' || c == '=') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // Two characters must follow the percent sign. "%4" at the end fails here, and "%4G" fails
    // below because strtol stops after one digit. On failure the output holds only what came
    // before.
    if (i + 2 >= text.size()) return false;
    char hex[3] = {text[i + 1], text[i + 2], '\0'};
    char* end = nullptr;
    long value = std::strtol(hex, &end, 16);
    if (end != hex + 2) return false;
    *out += char(value);
    i += 2;
  }
  return true;
}

// Empty pieces are kept: "a;;b" gives three and an empty text gives one. Callers have to skip or
// refuse the empty ones themselves.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The user started the program in a folder that one of the drives holds:
// that drive is current, with the folder as its current directory (the
// drive whose root lies deepest, the program drive left aside).
void EnterWorkingFolder() {
  DriveTable& table = Drives();
  std::string real = RealFolder(table.host_base);
  if (real.empty()) return;
  int best = detail::kNoDrive;
  for (int drive = 0; drive < kDriveZ; ++drive) {
    const Drive& d = table.drives[drive];
    if (!d.mapped || !detail::PathWithin(real, d.root)) continue;
    if (best == detail::kNoDrive || d.root.size() > table.drives[best].root.size()) best = drive;
  }
  if (best == detail::kNoDrive) return;
  std::vector<std::string> names;
  if (!DosNamesBelow(table.drives[best].root, real, &names)) return;
  if (JoinDos(names).size() > kMaxDirectoryChars) return;
  table.current = best;
  table.drives[best].current = std::move(names);
}

}  // namespace

void InitDrives(const pc::Settings& settings) {
  ResetDrives();
  DriveTable& table = Drives();
  table.host_base = settings.start_dir.empty() ? HostCurrentDirectory() : settings.start_dir;
  if (!settings.drives.empty()) {
    for (const std::string& item : Split(settings.drives, ';')) {
      std::string entry = Trim(item);
      if (entry.empty()) continue;
      size_t equals = entry.find('=');
      char letter = equals == 1 ? detail::UpperAscii(entry.substr(0, 1))[0] : '\0';
      if (letter < 'A' || letter > 'Z') {
        std::fprintf(stderr, "vexlo: VEXLO_DRIVES: \"%s\" is not LETTER=FOLDER\n", entry.c_str());
        continue;
      }
      if (letter - 'A' == kDriveZ) {
        std::fprintf(stderr, "vexlo: VEXLO_DRIVES: Z: is the program drive and stays so\n");
        continue;
      }
      std::string root = RealFolder(Trim(entry.substr(2)));
      if (root.empty()) {
        std::fprintf(stderr, "vexlo: VEXLO_DRIVES: %s is not a folder; drive %c: is not mapped\n",
                     entry.substr(2).c_str(), letter);
        continue;
      }
      Mount(letter - 'A', root);
    }
  } else {
    std::string root = RealFolder(table.host_base);
    if (!root.empty()) Mount(kDriveC, root);
  }
  if (!settings.program_dir.empty()) {
    std::string root = RealFolder(settings.program_dir);
    if (!root.empty()) Mount(kDriveZ, root);
  }
  table.current = kDriveC;
  if (!table.drives[kDriveC].mapped) {
    for (int drive = 0; drive < kDriveCount; ++drive) {
      if (table.drives[drive].mapped) {
        table.current = drive;
        break;
      }
    }
  }
  if (!settings.drives.empty()) EnterWorkingFolder();
}

// Turns a command line argument that names a host file or folder into a DOS path, and returns
// other arguments as given. It can map a new drive as a side effect, so the drive table may differ
// afterwards.
std::string HostArgToDos(const std::string& given) {
  std::string arg = given;
  // The search for a slash begins at the second character, so that a switch such as "/P" stays a
  // switch while "/home/u/a.dwg" counts as a host path.
  bool host_path = arg.find('/', 1) != std::string::npos || arg.rfind("~/", 0) == 0 ||
                   arg.rfind("./", 0) == 0 || arg.rfind("../", 0) == 0;
  // "C:/PLAN.DWG" is a DOS path with the other slash, unless the host has it.
  bool by_rule = host_path && !(arg.size() >= 2 && arg[1] == ':');
  // A bare name that DOS could never open (not 8.3) but that names a file
  // in the folder the user is in is meant as that file: "plan of 1991.dwg",
  // spelled in any case when only one name of the folder fits.
  if (!host_path && !arg.empty() && arg[0] != '/' && arg.find('\\') == std::string::npos &&
      arg.find(':') == std::string::npos && !detail::IsShortName(detail::UpperAscii(arg))) {
    std::string bare = BareNameInFolder(Drives().host_base, arg);
    host_path = !bare.empty();
    // The spelling found in the folder replaces the one typed, since the host tells upper and
    // lower case apart.
    if (host_path) arg = bare;
  }
  if (!host_path) return arg;
  std::string absolute = AbsoluteHostPath(arg);
  char* resolved = absolute.empty() ? nullptr : realpath(absolute.c_str(), nullptr);
  // A host path that names nothing is still a file argument, never read as
  // a switch: it stands as a DOS path no drive can hold, so that opening it
  // fails.
  if (resolved == nullptr) return by_rule ? MissingFileArgument(arg) : given;
  std::string real = resolved;
  std::free(resolved);
  struct stat info = {};
  if (stat(real.c_str(), &info) != 0) return arg;
  bool is_folder = S_ISDIR(info.st_mode);
  if (!is_folder && !S_ISREG(info.st_mode)) return arg;
  detail::NoteFileActivity();

  DriveTable& table = Drives();
  // The drive with the deepest root that holds the path; the path must also
  // stay short enough for DOS to change into its folder.
  int best = detail::kNoDrive;
  std::vector<std::string> names;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const Drive& d = table.drives[drive];
    if (!d.mapped || !detail::PathWithin(real, d.root)) continue;
    // Roots that hold the same path are all beginnings of it, so the longer is the deeper:
    // /home/u/plans wins over /home/u for a file in plans. Of two drives with the same root the
    // lower letter stays.
    if (best != detail::kNoDrive && d.root.size() <= table.drives[best].root.size()) continue;
    std::vector<std::string> below;
    if (!DosNamesBelow(d.root, real, &below)) continue;
    // The length limit applies to folders alone, so a file's own name is left out. There is a name
    // to drop, because a root is a folder and a file must lie below it.
    std::vector<std::string> folders(below.begin(), below.end() - (is_folder ? 0 : 1));
    if (JoinDos(folders).size() > kMaxDirectoryChars) continue;
    best = drive;
    names = below;
  }
  if (best == detail::kNoDrive) {
    // For a file the new drive's root is its parent folder. The minimum of 1 keeps the slash, so
    // "/a.dwg" gives "/" and not an empty root.
    std::string folder = is_folder ? real : real.substr(0, std::max<size_t>(real.rfind('/'), 1));
    // Takes the first free letter from C: to Y:, leaving A:, B: and the program drive alone. With
    // none free, the argument goes to the program as typed.
    for (int drive = kDriveC; drive < kDriveZ && best == detail::kNoDrive; ++drive) {
      if (!table.drives[drive].mapped) best = drive;
    }
    if (best == detail::kNoDrive) return arg;
    Mount(best, folder);
    if (!DosNamesBelow(folder, real, &names)) return arg;
  }
  std::string dos = std::string(1, char('A' + best)) + ":\\" + JoinDos(names);
  return dos;
}

namespace {

// The title last shown, so that a title asked for at every command costs
// the front end nothing while it stays the same.
struct HostTitle {
  std::string shown;
};

// A path inside the user's home folder as the user writes it ("~/cad").
std::string HomeShortened(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return path;
  std::string real_home = RealFolder(home);
  for (const std::string& folder : {std::string(home), real_home}) {
    if (folder.empty() || folder == "/" || !detail::PathWithin(path, folder)) continue;
    return "~" + path.substr(folder.size());
  }
  return path;
}

}  // namespace

void ShowHostTitle(const char* path) {
  if (!pc::MachineExists() || !pc::TheMachine().front) return;
  HostPath resolved;
  if (detail::ResolvePath(path, false, &resolved) != kOk || resolved.device) return;
  std::string host = resolved.dir();
  if (resolved.has_last) {
    if (resolved.last.state != EntryState::kFound) return;
    host += "/" + resolved.last.name;
  }
  std::string title = "Vexlo \u2014 " + HomeShortened(host);
  std::string& shown = pc::TheMachine().Part<HostTitle>().shown;
  if (title == shown) return;
  shown = title;
  pc::TheMachine().front->SetTitle(title);
}

// Succeeds for a name that does not exist yet, giving the host path it would be created under, so
// kOk does not mean that the file is there.
uint16_t DosPathToHost(const char* dos_path, std::string* host_path) {
  detail::NoteFileActivity();
  HostPath path;
  if (uint16_t error = detail::ResolvePath(dos_path, false, &path)) return error;
  if (!path.has_last) {
    *host_path = path.dir();
    return kOk;
  }
  if (path.device) return kFileNotFound;
  switch (path.last.state) {
    case EntryState::kFound:
      *host_path = path.last.real;
      return kOk;
    case EntryState::kRefused:
      return kAccessDenied;
    case EntryState::kMissing:
      break;
  }
  *host_path = path.NewHostPath();
  return kOk;
}

std::string SaveDriveState() {
  const DriveTable& table = Drives();
  std::string state = "current=" + std::string(1, char('A' + table.current));
  state += ";base=" + Escape(table.host_base);
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const Drive& d = table.drives[drive];
    if (!d.mapped) continue;
    state += ";" + std::string(1, char('A' + drive)) + "=" + Escape(d.root) + "|" +
             Escape(JoinDos(d.current));
  }
  // The names of folders that a fresh listing could name otherwise, so that
  // every name the parent holds stands for the same file in the child.
  for (const auto& [folder, names] : detail::FolderTables()) {
    if (!names.inherited_needed) continue;
    state += ";names=" + Escape(folder);
    for (const auto& [dos, host] : names.host_of) state += "|" + Escape(dos) + "|" + Escape(host);
  }
  return state;
}

bool RestoreDriveState(const std::string& state) {
  ResetDrives();
  DriveTable table;
  std::unordered_map<std::string, detail::FolderNames> names_given;
  bool current_given = false;
  for (const std::string& item : Split(state, ';')) {
    size_t equals = item.find('=');
    if (equals == std::string::npos) return false;
    std::string key = item.substr(0, equals);
    std::string value = item.substr(equals + 1);
    if (key == "current") {
      if (value.size() != 1 || value[0] < 'A' || value[0] > 'Z') return false;
      table.current = value[0] - 'A';
      current_given = true;
    } else if (key == "base") {
      if (!Unescape(value, &table.host_base)) return false;
    } else if (key == "names") {
      std::vector<std::string> pieces = Split(value, '|');
      std::string folder;
      if (pieces.size() % 2 != 1 || !Unescape(pieces[0], &folder) || folder.empty()) return false;
      detail::FolderNames& names = names_given[folder];
      names.inherited_needed = true;
      for (size_t i = 1; i < pieces.size(); i += 2) {
        std::string dos, host;
        if (!Unescape(pieces[i], &dos) || !Unescape(pieces[i + 1], &host) || dos.empty()) {
          return false;
        }
        names.host_of[dos] = host;
        if (!host.empty()) names.dos_of[host] = dos;
      }
    } else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
      std::vector<std::string> pieces = Split(value, '|');
      std::string root, current;
      if (pieces.size() != 2 || !Unescape(pieces[0], &root) || !Unescape(pieces[1], &current)) {
        return false;
      }
      if (root.empty() || root[0] != '/') return false;
      Drive& d = table.drives[key[0] - 'A'];
      d.mapped = true;
      d.root = root;
      if (!current.empty()) d.current = Split(current, '\\');
    } else {
      return false;
    }
  }
  if (!current_given || !table.drives[table.current].mapped) return false;
  Drives() = std::move(table);
  detail::ForgetAllListings();
  detail::FolderTables() = std::move(names_given);
  return true;
}

void ResetDrives() {
  // An ended machine took its drives, files and searches with it.
  if (!pc::MachineExists()) return;
  detail::ResetFiles();
  detail::ResetSearches();
  detail::ForgetAllListings();
  detail::ForgetAllNames();
  Drives() = DriveTable{};
  FailHostCallsForTest(0, 0);
}

uint8_t GetCurrentDrive() {
  return uint8_t(Drives().current + 1);
}

uint16_t SetCurrentDrive(uint8_t drive) {
  detail::NoteFileActivity();
  if (drive < 1 || drive > kDriveCount || !Drives().drives[drive - 1].mapped) return kInvalidDrive;
  Drives().current = drive - 1;
  return kOk;
}

bool DriveExists(uint8_t drive) {
  return drive >= 1 && drive <= kDriveCount && Drives().drives[drive - 1].mapped;
}

uint16_t GetCurrentDirectory(uint8_t drive, char* buffer64) {
  int index = ResolveDrive(drive);
  if (index == detail::kNoDrive) return kInvalidDrive;
  std::string joined = JoinDos(Drives().drives[index].current);
  // RestoreDriveState does not limit the length of a directory, so it is cut here to fit the
  // caller's 64 bytes with the terminator. The text has no drive letter or leading backslash, and
  // the root is an empty string.
  size_t length = std::min(joined.size(), kMaxDirectoryChars);
  std::memcpy(buffer64, joined.data(), length);
  buffer64[length] = '\0';
  return kOk;
}

uint16_t ChangeDirectory(const char* path) {
  detail::NoteFileActivity();
  if (path == nullptr || *path == '\0') return kPathNotFound;
  HostPath resolved;
  if (detail::ResolvePath(path, false, &resolved) != kOk) return kPathNotFound;
  std::vector<std::string> parts = resolved.dos_dirs;
  if (resolved.has_last) {
    if (resolved.device || resolved.last.state != EntryState::kFound ||
        !S_ISDIR(resolved.last.info.st_mode)) {
      return kPathNotFound;
    }
    parts.push_back(resolved.last.dos);
  }
  if (JoinDos(parts).size() > kMaxDirectoryChars) return kPathNotFound;
  // Sets the directory of the drive named in the path without making that drive current: with C:
  // current, changing to D:\X affects only D:.
  Drives().drives[resolved.drive].current = std::move(parts);
  return kOk;
}

uint16_t MakeDirectory(const char* path) {
  detail::NoteFileActivity();
  HostPath resolved;
  if (uint16_t error = detail::ResolvePath(path, false, &resolved)) {
    return error == kFileNotFound ? uint16_t(kPathNotFound) : error;
  }
  if (!resolved.has_last || resolved.device || resolved.last.state != EntryState::kMissing) {
    return kAccessDenied;
  }
  std::vector<std::string> parts = resolved.dos_dirs;
  parts.push_back(resolved.last.dos);
  if (JoinDos(parts).size() > kMaxDirectoryChars) return kPathNotFound;
  std::string host = detail::ClaimNewName(resolved);
  if (host.empty()) return kAccessDenied;
  for (;;) {
    int result = mkdir(host.c_str(), 0777);
    detail::ForgetListing(resolved.dir());
    if (result == 0) return kOk;
    detail::HostErrorOutcome outcome =
        detail::OnHostError(errno, resolved.drive, true, false, kPathNotFound);
    if (outcome.action != detail::HostErrorAction::kRetry) return outcome.error;
  }
}

uint16_t RemoveDirectory(const char* path) {
  detail::NoteFileActivity();
  HostPath resolved;
  if (uint16_t error = detail::ResolvePath(path, false, &resolved)) {
    return error == kFileNotFound ? uint16_t(kPathNotFound) : error;
  }
  // A path without a last name is a folder reached by no name of its own: the root is denied, and
  // any other is not found.
  if (!resolved.has_last) return resolved.dos_dirs.empty() ? kAccessDenied : kPathNotFound;
  if (resolved.device) return kPathNotFound;
  const detail::HostEntry& entry = resolved.last;
  if (entry.state == EntryState::kRefused) return kAccessDenied;
  if (entry.state == EntryState::kMissing || !S_ISDIR(entry.info.st_mode)) return kPathNotFound;
  std::string host = resolved.dir() + "/" + entry.name;
  // A link to a folder is not the folder: removing it would need the
  // folder's own name, and removing the target would lose its files.
  if (host != entry.real) return kAccessDenied;
  std::vector<std::string> parts = resolved.dos_dirs;
  parts.push_back(entry.dos);
  // Only the exact current directory of that drive is caught here. When it lies deeper inside,
  // rmdir refuses because the folder is not empty.
  if (Drives().drives[resolved.drive].current == parts) return kCurrentDirectory;
  for (;;) {
    int result = rmdir(host.c_str());
    detail::ForgetListing(resolved.dir());
    if (result == 0) {
      // The removed folder may have a listing of its own besides its entry in the parent's, and a
      // new folder of the same name must not inherit it.
      detail::ForgetListing(host);
      return kOk;
    }
    detail::HostErrorOutcome outcome =
        detail::OnHostError(errno, resolved.drive, true, false, kPathNotFound);
    if (outcome.action != detail::HostErrorAction::kRetry) return outcome.error;
  }
}

uint16_t DiskFree(uint8_t drive, uint32_t* free_bytes, uint32_t* total_bytes) {
  detail::NoteFileActivity();
  int index = ResolveDrive(drive);
  if (index == detail::kNoDrive) return kInvalidDrive;
  struct statvfs info = {};
  for (;;) {
    if (statvfs(Drives().drives[index].root.c_str(), &info) == 0) break;
    detail::HostErrorOutcome outcome =
        detail::OnHostError(errno, index, false, false, kInvalidDrive);
    if (outcome.action != detail::HostErrorAction::kRetry) return outcome.error;
  }
  // Free is what the user may still write, used what the files hold (as df
  // counts them); blocks kept for the host's administrator are in neither.
  uint64_t block = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  uint64_t blocks_used = info.f_blocks > info.f_bfree ? info.f_blocks - info.f_bfree : 0;
  uint64_t available = std::min<uint64_t>(uint64_t(info.f_bavail) * block, kMaxDiskFigure);
  uint64_t used = std::min<uint64_t>(blocks_used * block, kMaxDiskFigure);
  *free_bytes = uint32_t(available);
  *total_bytes = uint32_t(available + used);
  return kOk;
}

}  // namespace pc::dos
