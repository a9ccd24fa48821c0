// LPT1 on the host. VEXLO_LPT1 says where the printer data go:
//
//   file:PATH      appended to a host file
//   pipe:COMMAND   into the standard input of a command of the user's (a raw
//                  print queue, for example "lp -d laser -o raw")
//
// Without it there is no printer: the port is never ready. A write that
// fails makes it not ready, as a printer that went off line: it keeps what
// it has not printed, and every status question tries to hand that over
// again (the user may have put it back on line), so a plot that goes on
// after a Retry loses nothing.
//
// A command is one print job: the print queue prints what it was given as a
// page of its own. A command that failed has taken part of the job and
// perhaps lost what lay in the pipe, so the command started for the Retry
// is given the whole job again from its first byte, and the printer gets a
// job that prints as the first try would have. The job ends with the
// program that printed it (each program runs its own printer, see
// ClosePrinter).
#include "pc/printer/lpt.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/regs.h"
#include "pc/printer/printer.h"

extern char** environ;

namespace pc {
namespace {

// Bytes are passed on to the host in blocks: a plot sends a million of them
// one at a time. A status question passes on what there is, so that the
// answer says whether the device took it.
constexpr size_t kBlockBytes = 64 * 1024;
// What a printer that is off line holds for when it comes back; bytes beyond
// it are lost (the program was told that the printer is not ready).
constexpr size_t kMaxHeldBytes = 4 * 1024 * 1024;
// What a command's job may hold to be sent again: a LaserJet page at 300
// dots per inch is about a megabyte.
constexpr size_t kMaxJobBytes = 32 * 1024 * 1024;

struct HostPrinter {
  enum class Kind { kNone, kFile, kPipe } kind = Kind::kNone;
  std::string target;  // the path or the command
  int fd = -1;
  pid_t child = -1;
  bool failed = false;  // the device did not take the last bytes; it is closed
  std::vector<uint8_t> pending;
  // Commands only: what the commands of this job have taken, for a command
  // started again after a failure; cleared when the job grew too long to
  // keep, which `job_kept` then says.
  std::vector<uint8_t> job;
  bool job_kept = true;
  FarPtr service = 0;  // the BIOS printer service's routine, at 17h unless a program took it
};

HostPrinter& Printer() {
  return TheMachine().Part<HostPrinter>();
}

void CloseHost(HostPrinter& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (p.child > 0) {
    int status = 0;
    while (waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "vexlo: printer command %s ended with %d\n", p.target.c_str(),
                   WEXITSTATUS(status));
  }
  p.child = -1;
}

// The printer is off line until the next status question tries it again;
// what it has not printed stays pending.
void Fail(HostPrinter& p, const char* what) {
  std::fprintf(stderr, "vexlo: printer %s: %s: %s\n", p.target.c_str(), what, std::strerror(errno));
  p.failed = true;
  CloseHost(p);
}

bool Open(HostPrinter& p) {
  if (p.fd >= 0) return true;
  if (p.kind == HostPrinter::Kind::kNone) return false;
  if (p.kind == HostPrinter::Kind::kFile) {
    p.fd = open(p.target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (p.fd < 0) Fail(p, "cannot open");
    return p.fd >= 0;
  }
  // A command started again must print the job from its start: without
  // what the failed command took, the rest makes no job a printer can print.
  if (!p.job.empty() || !p.job_kept) {
    if (!p.job_kept) {
      errno = EFBIG;
      Fail(p, "the job is too long to be sent again");
      return false;
    }
    std::fprintf(stderr, "vexlo: printer %s: the job is sent again from its start\n",
                 p.target.c_str());
    p.pending.insert(p.pending.begin(), p.job.begin(), p.job.end());
    p.job.clear();
  }
  // The command is the user's own setting, run by the shell as they wrote
  // it; nothing of the programs' goes into it. The printer data arrive on
  // its standard input.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Fail(p, "cannot make a pipe");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  const char* argv[] = {"/bin/sh", "-c", p.target.c_str(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    errno = rc;
    close(fds[1]);
    Fail(p, "cannot start");
    return false;
  }
  // A command that ends early must not kill the machine with SIGPIPE: the
  // write fails instead and the printer is not ready.
  signal(SIGPIPE, SIG_IGN);
  p.fd = fds[1];
  p.child = pid;
  return true;
}

// Hands the pending bytes to the device; what it does not take stays
// pending. False when it failed.
bool Flush(HostPrinter& p) {
  if (p.pending.empty()) return true;
  if (!Open(p)) return false;
  size_t done = 0;
  bool written = true;
  while (done < p.pending.size()) {
    ssize_t n = write(p.fd, p.pending.data() + done, p.pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      written = false;
      break;
    }
    done += size_t(n);
  }
  if (p.kind == HostPrinter::Kind::kPipe && p.job_kept) {
    if (p.job.size() + done > kMaxJobBytes) {
      p.job.clear();
      p.job.shrink_to_fit();
      p.job_kept = false;
    } else {
      p.job.insert(p.job.end(), p.pending.begin(), p.pending.begin() + ptrdiff_t(done));
    }
  }
  p.pending.erase(p.pending.begin(), p.pending.begin() + ptrdiff_t(done));
  if (!written) Fail(p, "write failed");
  return written;
}

// A command that ended has taken all it will: what it left in the pipe is
// lost and the printer is off line. One that is still there is given a
// moment to read what it was given, so that the end of the data is not
// reported as printed when the command never took it.
bool CommandThere(HostPrinter& p) {
  if (p.child <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  for (useconds_t pause = 20;; pause = std::min<useconds_t>(pause * 2, 5000)) {
    int status = 0;
    if (waitpid(p.child, &status, WNOHANG) == p.child) {
      p.child = -1;
      errno = EPIPE;
      Fail(p, "the command ended");
      return false;
    }
    int unread = 0;
    if (ioctl(p.fd, FIONREAD, &unread) != 0 || unread == 0 ||
        std::chrono::steady_clock::now() >= deadline)
      return true;
    usleep(pause);
  }
}

uint8_t StatusBits(bool ready) {
  return ready ? bios::kPrinterNotBusy | bios::kPrinterSelected
               : bios::kPrinterIoError | bios::kPrinterTimeout;
}

// Ready when the device is there and has taken every byte sent so far.
uint8_t Status(HostPrinter& p) {
  if (p.kind == HostPrinter::Kind::kNone) return StatusBits(false);
  p.failed = false;
  return StatusBits(Open(p) && Flush(p) && CommandThere(p));
}

uint8_t Put(HostPrinter& p, uint8_t byte) {
  if (p.kind == HostPrinter::Kind::kNone || p.pending.size() >= kMaxHeldBytes)
    return StatusBits(false);
  p.pending.push_back(byte);
  // Off line, the bytes wait for the next status question.
  if (!p.failed && (p.fd >= 0 || Open(p)) && p.pending.size() >= kBlockBytes) Flush(p);
  return StatusBits(!p.failed);
}

// A stretch of bytes, each taken as Put takes it, with one look-up of the
// printer for all of them: the bytes that can only wait in what is pending
// (up to a block on line, up to what it holds off line) go in together, and
// the byte after them through Put, which hands the block on.
void PutBytes(HostPrinter& p, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    Put(p, *bytes++);
    --count;
    if (p.kind == HostPrinter::Kind::kNone) return;
    // After Put the printer is on line with its device open, or off line.
    const size_t limit = p.failed ? kMaxHeldBytes : kBlockBytes - 1;
    // Off line and full: the rest is lost, as Put would lose each.
    if (p.failed && p.pending.size() >= limit) return;
    if (p.pending.size() >= limit) continue;
    const size_t take = std::min(count, limit - p.pending.size());
    p.pending.insert(p.pending.end(), bytes, bytes + take);
    bytes += take;
    count -= take;
  }
}

void PrinterService(Regs& r) {
  HostPrinter& p = Printer();
  // Only LPT1 is there.
  if (r.dx != 0) {
    r.set_ah(bios::kPrinterIoError | bios::kPrinterTimeout);
    return;
  }
  switch (r.ah()) {
    case 0x00:
      r.set_ah(Put(p, r.al()));
      break;
    case 0x01:
    case 0x02:
      r.set_ah(Status(p));
      break;
    default:
      break;
  }
}

}  // namespace

namespace detail {

void InstallPrinter(const std::string& setting) {
  HostPrinter& p = Printer();
  if (setting.rfind("file:", 0) == 0 && setting.size() > 5) {
    p.kind = HostPrinter::Kind::kFile;
    p.target = setting.substr(5);
  } else if (setting.rfind("pipe:", 0) == 0 && setting.size() > 5) {
    p.kind = HostPrinter::Kind::kPipe;
    p.target = setting.substr(5);
  } else if (!setting.empty()) {
    std::fputs("vexlo: VEXLO_LPT1 must be file:PATH or pipe:COMMAND; there is no printer\n",
               stderr);
  }
  p.service = RegisterRoutine([](Regs& r, std::span<const uint16_t>) { PrinterService(r); });
  SetVector(0x17, p.service);
}

void ClosePrinter() {
  HostPrinter& p = Printer();
  Flush(p);
  CloseHost(p);
  // The job is done: the next byte starts another.
  p.job.clear();
  p.job_kept = true;
}

}  // namespace detail
}  // namespace pc

namespace pc::bios {

uint8_t PrinterStatus(int port) {
  Regs r;
  r.ax = 0x0200;
  r.dx = uint16_t(port);
  Int86(0x17, r);
  return r.ah();
}

uint8_t PrintByte(int port, uint8_t byte) {
  Regs r;
  r.ax = byte;
  r.dx = uint16_t(port);
  Int86(0x17, r);
  return r.ah();
}

}  // namespace pc::bios

namespace pc::dos {

// DOS passes the byte on to the BIOS printer service. While that is the
// machine's own, the byte is handed to it without the interrupt: a plot
// prints a million bytes one at a time.
void PrinterOutput(uint8_t byte) {
  HostPrinter& p = Printer();
  if (GetVector(0x17) == p.service) {
    Put(p, byte);
    return;
  }
  bios::PrintByte(0, byte);
}

void PrinterOutput(const uint8_t* bytes, size_t count) {
  HostPrinter& p = Printer();
  if (GetVector(0x17) == p.service) {
    PutBytes(p, bytes, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) bios::PrintByte(0, bytes[i]);
}

}  // namespace pc::dos
