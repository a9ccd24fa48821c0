#include "pc/terminal/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pc::terminal {
namespace {

// Everything the signal handlers touch: plain data, written before they
// are installed.
struct SessionState {
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t resized = 0;
  termios saved{};
  termios raw{};
  char enter[1024] = {};
  size_t enter_length = 0;
  char leave[1024] = {};
  size_t leave_length = 0;
  int wake[2] = {-1, -1};
  int saved_stderr = -1;  // the real standard error while it is kept aside
  int kept_stderr = -1;   // the file that holds what was written meanwhile
  bool handlers_installed = false;
  struct sigaction previous[NSIG] = {};  // what each ending signal did before
  bool exit_hook = false;
};

SessionState state;

// The signals whose default ends the process: the terminal is given back
// first, then they do what they did before. Those that the process
// ignores (nohup) stay ignored.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU,
                                  SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};

bool IsCrash(int signal_number) {
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    if (s == signal_number) return true;
  }
  return false;
}

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= size_t(n);
  }
}

void Notify() {
  state.resized = 1;
  if (state.wake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(state.wake[1], &byte, 1);
    (void)ignored;
  }
}

// Only async-signal-safe calls from here on: these run in handlers.
void RestoreTerminal() {
  if (!state.taken) return;
  state.taken = 0;
  WriteAll(STDOUT_FILENO, state.leave, state.leave_length);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.saved);
}

void BringBackStandardError() {
  if (state.saved_stderr < 0) return;
  dup2(state.saved_stderr, STDERR_FILENO);
  close(state.saved_stderr);
  state.saved_stderr = -1;
  if (state.kept_stderr >= 0) {
    char buffer[4096];
    if (lseek(state.kept_stderr, 0, SEEK_SET) == 0) {
      ssize_t n;
      while ((n = read(state.kept_stderr, buffer, sizeof buffer)) > 0) {
        WriteAll(STDERR_FILENO, buffer, size_t(n));
      }
    }
    close(state.kept_stderr);
    state.kept_stderr = -1;
  }
}

void Retake() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.raw);
  WriteAll(STDOUT_FILENO, state.enter, state.enter_length);
  state.taken = 1;
  Notify();
}

void OnEndingSignal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  RestoreTerminal();
  BringBackStandardError();
  // What the process did before with the signal (the default, or a
  // handler of its own such as a sanitizer's) now happens: a fault comes
  // again when the handler returns, a signal sent is sent again.
  sigaction(signal_number, &state.previous[signal_number], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal_number);
  errno = saved_errno;
}

void OnStop(int) {
  int saved_errno = errno;
  bool was_taken = state.taken;
  RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  // The signal is blocked while its handler runs: let it through to stop.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  if (was_taken) Retake();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  // Stopped by a signal that cannot be caught: whatever ran meanwhile may
  // have changed the terminal.
  if (state.taken) Retake();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  Notify();
  errno = saved_errno;
}

void InstallHandlers() {
  if (state.handlers_installed) return;
  state.handlers_installed = true;
  for (int s : kEndingSignals) {
    struct sigaction& old = state.previous[s];
    sigaction(s, nullptr, &old);
    bool handled = (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    // A handler of the process's own for a signal that need not end it is
    // left alone; a crash ends the process whoever handles it (a
    // sanitizer's report), so the terminal goes back first.
    if (handled && !IsCrash(s)) continue;
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, nullptr);
  action.sa_handler = OnStop;
  action.sa_flags = 0;
  sigaction(SIGTSTP, &action, nullptr);
}

bool Copy(const std::string& from, char* to, size_t capacity, size_t* length) {
  if (from.size() > capacity) return false;
  std::memcpy(to, from.data(), from.size());
  *length = from.size();
  return true;
}

// Standard error written while the terminal is taken would land in the
// middle of the picture; it is kept in an unnamed file instead.
void KeepStandardErrorAside() {
  if (!isatty(STDERR_FILENO)) return;
  int fd = memfd_create("vexlo-stderr", MFD_CLOEXEC);
  if (fd < 0) return;
  state.saved_stderr = dup(STDERR_FILENO);
  if (state.saved_stderr < 0 || dup2(fd, STDERR_FILENO) < 0) {
    if (state.saved_stderr >= 0) close(state.saved_stderr);
    state.saved_stderr = -1;
    close(fd);
    return;
  }
  state.kept_stderr = fd;
}

}  // namespace

bool TakeTerminal(const std::string& enter, const std::string& leave, std::string* error) {
  if (state.taken) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output are not a terminal";
    return false;
  }
  if (!Copy(enter, state.enter, sizeof state.enter, &state.enter_length) ||
      !Copy(leave, state.leave, sizeof state.leave, &state.leave_length)) {
    *error = "the terminal's start and end sequences are too long";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &state.saved) != 0) {
    *error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  if (state.wake[0] < 0 && pipe2(state.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  state.raw = state.saved;
  state.raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  state.raw.c_oflag &= ~tcflag_t(OPOST);
  state.raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  state.raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  state.raw.c_cflag |= CS8;
  state.raw.c_cc[VMIN] = 1;
  state.raw.c_cc[VTIME] = 0;
  InstallHandlers();
  if (!state.exit_hook) {
    state.exit_hook = true;
    std::atexit(GiveTerminalBack);
  }
  KeepStandardErrorAside();
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &state.raw) != 0) {
    BringBackStandardError();
    *error = std::string("cannot set the terminal's mode: ") + std::strerror(errno);
    return false;
  }
  state.taken = 1;
  WriteAll(STDOUT_FILENO, state.enter, state.enter_length);
  return true;
}

void AddSequences(const std::string& also_enter, const std::string& also_leave) {
  if (!state.taken) return;
  // The handlers read these: no signal comes while they change.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::string enter = std::string(state.enter, state.enter_length) + also_enter;
  std::string leave = also_leave + std::string(state.leave, state.leave_length);
  if (Copy(enter, state.enter, sizeof state.enter, &state.enter_length) &&
      Copy(leave, state.leave, sizeof state.leave, &state.leave_length)) {
    WriteAll(STDOUT_FILENO, also_enter.data(), also_enter.size());
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void GiveTerminalBack() {
  RestoreTerminal();
  BringBackStandardError();
}

bool TerminalTaken() {
  return state.taken != 0;
}

TerminalSize CurrentSize() {
  TerminalSize size;
  winsize w{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0) {
    size.columns = w.ws_col;
    size.rows = w.ws_row;
    size.width_px = w.ws_xpixel;
    size.height_px = w.ws_ypixel;
  }
  return size;
}

int WakeDescriptor() {
  return state.wake[0];
}

bool Resized() {
  char buffer[64];
  while (state.wake[0] >= 0 && read(state.wake[0], buffer, sizeof buffer) > 0) {
  }
  bool resized = state.resized != 0;
  state.resized = 0;
  return resized;
}

void WriteOut(const std::string& bytes) {
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace pc::terminal
