#include "vexlo/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vexlo {

namespace fs = std::filesystem;

namespace {

// The temporary file being written, for the signal that ends the process
// (Ctrl-C, a batch stopped): it goes with the process instead of staying
// beside the outputs. A plain buffer, for the handler may only unlink.
char pending_temporary[4096] = "";

void RemovePendingAndEnd(int signal_number) {
  if (pending_temporary[0] != '\0') unlink(pending_temporary);
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void SetPending(const std::string& path) {
  static bool handlers = false;
  if (!handlers) {
    handlers = true;
    // A signal the process was started ignoring (nohup, a background job)
    // stays ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
      if (::signal(s, RemovePendingAndEnd) == SIG_IGN) ::signal(s, SIG_IGN);
  }
  if (path.size() >= sizeof pending_temporary) return;
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

std::string TemporaryName(const std::string& path, pid_t pid) {
  const fs::path p(path);
  // Hidden, and named after the output so that a user who finds one knows
  // what it was for.
  return (p.parent_path() / ("." + p.filename().string() + ".vexlo-" + std::to_string(pid)))
      .string();
}

void RemoveTemporary(const std::string& path, pid_t pid) {
  unlink(TemporaryName(path, pid).c_str());
}

OutputFile::~OutputFile() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  SetPending("");
}

bool OutputFile::Create(const std::string& path, std::string* error) {
  path_ = path;
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      *error = "cannot make the folder " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  const std::string name = TemporaryName(path, getpid());
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      temporary_ = name;
      SetPending(name);
      return true;
    }
    // One left by an earlier process of the same number that was stopped.
    if (errno != EEXIST || unlink(name.c_str()) != 0) break;
  }
  *error = "cannot write into " + (folder.empty() ? std::string(".") : folder.string()) + ": " +
           std::strerror(errno);
  return false;
}

bool OutputFile::Publish(bool replace, std::string* error) {
  if (temporary_.empty()) return false;
  if (!replace) {
    // A link fails when the name is taken, even by a file that appeared
    // since the run looked.
    if (link(temporary_.c_str(), path_.c_str()) == 0) {
      unlink(temporary_.c_str());
      temporary_.clear();
      SetPending("");
      return true;
    }
    if (errno == EEXIST) {
      existed_ = true;
      *error = "the output appeared meanwhile; it is kept (--force replaces it)";
      return false;
    }
    // File systems without links: look, then rename.
    if (access(path_.c_str(), F_OK) == 0) {
      existed_ = true;
      *error = "the output appeared meanwhile; it is kept (--force replaces it)";
      return false;
    }
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  temporary_.clear();
  SetPending("");
  return true;
}

}  // namespace vexlo
