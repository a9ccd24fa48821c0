// The program drive of the build tree and of an installed copy.
#include "pc/core/program_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pc {
namespace {

// Programs that other programs start from the program drive. Executables
// are not copied into every user's drive: a script runs the installed one,
// so an upgrade reaches every user at once.
constexpr const char* kStartedFromDrive[] = {"VEXLO2.OVL"};

// Follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Looks at the name itself, not at what it points to: even a dangling link counts as present, and
// SeedDrive leaves it alone.
bool Exists(const std::string& path) {
  struct stat info = {};
  return lstat(path.c_str(), &info) == 0;
}

// mkdir -p, each new folder private to the user as a data folder should be.
bool MakeFolders(const std::string& path) {
  // An empty path is a failure, and an existing folder ends the recursion.
  if (path.empty() || IsFolder(path)) return !path.empty();
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  // The name may have appeared since the check above, made by another program starting at the same
  // time. A path ending in a slash also comes here, its folder just made by the recursive call.
  return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path));
}

// write() may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from running
// for ever.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// A failed open leaves *content as it was, but a read error can leave part of the file in it, so
// it is to be used only on true.
bool ReadWhole(const std::string& path, std::string* content) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  content->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    content->append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

// Writes `content` as `path` through a file beside it that takes the name
// at the end, so that two programs seeding at once, or a kill, never leave a
// half file. `replace` false keeps a file that appeared meanwhile.
bool WriteFileAtomically(const std::string& path, const std::string& content, mode_t mode,
                         bool replace) {
  // The process number keeps two programs from sharing a temporary file, and lying in the same
  // folder keeps it on the file system that rename() and link() need.
  std::string temporary = path + ".seed-" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content.data(), content.size());
  // close() comes first in the expression so that it runs even after a failed write; its own error
  // counts too, as some file systems report a failed write only then.
  ok = close(fd) == 0 && ok;
  // The mode given to open() is cut by the user's umask: with 077, 0755 would become 0700. This
  // sets it in full before the file takes its name.
  if (ok && fchmodat(AT_FDCWD, temporary.c_str(), mode, 0) != 0) ok = false;
  if (ok) {
    // link() refuses an existing name: the user's own file stays.
    ok = replace ? rename(temporary.c_str(), path.c_str()) == 0
                 : (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  }
  // After link() this removes the second name; after a successful rename() the name is gone
  // already and the call does nothing.
  unlink(temporary.c_str());
  return ok;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One file's failure does not stop the others; *problem then tells of the last one that failed.
bool SeedDrive(const std::string& seed, const std::string& drive,
               const std::string& executable_folder, std::string* problem) {
  DIR* folder = opendir(seed.c_str());
  if (folder == nullptr) {
    *problem = "cannot read " + seed + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    // Leaves out the folder's own two entries, "." and "..", and hidden files with them.
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  closedir(folder);
  bool ok = true;
  for (const std::string& name : names) {
    std::string target = drive + "/" + name;
    // A file the user has changed is therefore kept, and a later start copies only what is
    // missing.
    if (Exists(target)) continue;
    std::string content;
    struct stat info = {};
    if (stat((seed + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!ReadWhole(seed + "/" + name, &content) ||
        !WriteFileAtomically(target, content, 0644, false)) {
      *problem = "cannot copy " + name + " into " + drive + ": " + std::strerror(errno);
      ok = false;
    }
  }
  for (const char* name : kStartedFromDrive) {
    std::string installed = executable_folder + "/" + name;
    // Without the installed program no script is written, as it would have nothing to run.
    if (!Exists(installed)) continue;
    std::string script = "#!/bin/sh\n# Runs the installed " + std::string(name) +
                         "; written by vexlo, rewritten when the installation moves.\nexec " +
                         ShellQuoted(installed) + " \"$@\"\n";
    std::string target = drive + "/" + name;
    std::string present;
    // Compares the whole text, which includes the installed path, so the script is rewritten only
    // when that path or the wording changes.
    if (ReadWhole(target, &present) && present == script) continue;
    if (!WriteFileAtomically(target, script, 0755, true)) {
      *problem = "cannot write " + target + ": " + std::strerror(errno);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

std::string ExecutableFolder(const char* argv0) {
  char buffer[PATH_MAX];
  // readlink() adds no terminating zero, so the string is made from the returned length. If the
  // link cannot be read, argv[0] serves.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = n > 0 ? std::string(buffer, size_t(n)) : std::string(argv0);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string InstalledDriveFiles(const std::string& executable_folder) {
  std::string seed = executable_folder + "/../../share/vexlo/drive";
  if (!IsFolder(seed)) return std::string();
  // Resolves the two steps up, so that /opt/lib/vexlo gives /opt/share/vexlo/drive in messages and
  // paths; if that fails, the unresolved path still works.
  char* real = realpath(seed.c_str(), nullptr);
  std::string resolved = real != nullptr ? real : seed;
  std::free(real);
  return resolved;
}

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over, since it would mean another folder whenever the program
  // starts from a different place.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return std::string();
}

std::string ProgramDriveFolder(const std::string& executable_folder, const std::string& data_home,
                               std::string* problem) {
  // Callers take an empty text to mean that all went well, so nothing old may stay in it.
  problem->clear();
  std::string seed = InstalledDriveFiles(executable_folder);
  if (seed.empty()) return executable_folder;
  if (data_home.empty()) {
    *problem = "no home folder (HOME, XDG_DATA_HOME) for the program drive; using " + seed +
               ", which cannot keep settings";
    return seed;
  }
  std::string drive = data_home + "/vexlo/drive";
  if (!MakeFolders(drive)) {
    *problem = "cannot make the program drive " + drive + " (" + std::strerror(errno) +
               "); using " + seed + ", which cannot keep settings";
    return seed;
  }
  // The result is not needed: a file that could not be copied is told through *problem, and the
  // user's drive is used all the same.
  SeedDrive(seed, drive, executable_folder, problem);
  return drive;
}

}  // namespace pc
