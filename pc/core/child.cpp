// DOS's "run a child program" on one machine: the parent's side (SpawnWait
// serving the child while it waits) and the child's (its start and its
// front end). See child.h for the conversation.
#include "pc/core/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/core/program.h"
#include "pc/core/regs.h"
#include "pc/dos/drives.h"
#include "pc/dos/exec.h"
#include "pc/dos/files.h"
#include "pc/printer/lpt.h"

// Runs a child program as a host process that shares the parent's screen, keys and drives over a
// socket pair. SpawnWait starts the process and stays in Serve, answering messages until the
// socket closes. In the child, TakeChildStart has to run before the front end is used, since it
// sets the descriptor that ChildFrontEnd talks through. The child leads the conversation:
// kAskStart, kIdle and kPump each wait for one reply, while screen, output and beep messages go
// one way.
extern char** environ;

namespace pc::detail {
namespace {

constexpr const char* kChildFdVariable = "VEXLO_CHILD_FD";

enum Message : uint8_t {
  // From the child.
  kAskStart = 1,
  kScreen = 2,
  kOutput = 3,
  kBeep = 4,
  kIdle = 5,  // payload: 1 when blocked in a key read
  kPump = 6,
  // From the parent.
  kStart = 10,
  kInput = 11,  // payload: break flag, then key words
};

// Loops because a stream socket may take only part of the data. MSG_NOSIGNAL turns a closed other
// end into a false result instead of a SIGPIPE that would end the process.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// End of stream counts as failure even in the middle of a message, so a caller gets all the bytes
// or false.
bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// One encoding for everything on the socket: numbers little-endian of a
// fixed width, a string as its 32-bit length and its bytes, a record field
// by field.
void PutNumber(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(value >> (8 * i)));
}

bool TakeNumber(const std::string& in, size_t* at, int bytes, uint32_t* value) {
  if (in.size() - std::min(*at, in.size()) < size_t(bytes)) return false;
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(in[*at + size_t(i)])) << (8 * i);
  *at += size_t(bytes);
  *value = v;
  return true;
}

bool Send(int fd, Message type, const std::string& payload) {
  std::string head(1, char(type));
  PutNumber(head, uint32_t(payload.size()), 4);
  return WriteAll(fd, head.data(), head.size()) && WriteAll(fd, payload.data(), payload.size());
}

// False at the other end's end, or on a message too large to be one of ours.
bool Receive(int fd, Message* type, std::string* payload) {
  std::string head(5, '\0');
  if (!ReadAll(fd, head.data(), head.size())) return false;
  size_t at = 1;
  uint32_t size = 0;
  TakeNumber(head, &at, 4, &size);
  if (size > (1u << 24)) return false;
  *type = Message(uint8_t(head[0]));
  payload->assign(size, '\0');
  return ReadAll(fd, payload->data(), size);
}

void PutString(std::string& out, const std::string& s) {
  PutNumber(out, uint32_t(s.size()), 4);
  out += s;
}

bool TakeString(const std::string& in, size_t* at, std::string* s) {
  uint32_t n = 0;
  if (!TakeNumber(in, at, 4, &n) || n > in.size() - *at) return false;
  s->assign(in, *at, n);
  *at += n;
  return true;
}

// The cells, then the cursor and the console's window and attribute.
std::string ScreenBytes(const TextScreen& screen) {
  std::string out;
  for (const auto& row : screen.cells) {
    for (uint16_t cell : row) PutNumber(out, cell, 2);
  }
  for (int value : {screen.cursor_x, screen.cursor_y}) PutNumber(out, uint32_t(value), 2);
  PutNumber(out, screen.cursor_shape, 2);
  for (int value : {screen.win_left, screen.win_top, screen.win_right, screen.win_bottom}) {
    PutNumber(out, uint32_t(value), 2);
  }
  PutNumber(out, screen.attribute, 1);
  return out;
}

// False on bytes that are not a screen.
bool TakeScreen(const std::string& bytes, TextScreen* screen) {
  TextScreen taken;
  size_t at = 0;
  uint32_t v = 0;
  bool ok = true;
  auto take = [&](int size) {
    ok = ok && TakeNumber(bytes, &at, size, &v);
    return ok ? v : 0;
  };
  for (auto& row : taken.cells) {
    for (uint16_t& cell : row) cell = uint16_t(take(2));
  }
  taken.cursor_x = int16_t(take(2));
  taken.cursor_y = int16_t(take(2));
  taken.cursor_shape = uint16_t(take(2));
  taken.win_left = int16_t(take(2));
  taken.win_top = int16_t(take(2));
  taken.win_right = int16_t(take(2));
  taken.win_bottom = int16_t(take(2));
  taken.attribute = uint8_t(take(1));
  ok = ok && at == bytes.size();
  if (ok) *screen = taken;
  return ok;
}

// ---- The child's side ----

int& ParentFd() {
  static int fd = -1;
  return fd;
}

// The parent is gone: so is the machine this program ran on.
[[noreturn]] void ParentLost() {
  throw ProgramEnd{1};
}

class ChildFrontEnd : public FrontEnd {
 public:
  // A busy program is pumped at every 64th safe point; the parent hears
  // from it about fifty times a second.
  ChildFrontEnd() : FrontEnd(64) {}
  void Pump() override {
    auto now = std::chrono::steady_clock::now();
    if (now - last_exchange_ < std::chrono::milliseconds(20)) return;
    SendScreen();
    Exchange(kPump, "");
  }
  void Idle() override {
    SendScreen();
    Exchange(kIdle, std::string(1, TheMachine().blocked_on_input ? '\1' : '\0'));
  }
  void StandardOutput(const char* bytes, size_t count) override {
    if (!Send(ParentFd(), kOutput, std::string(bytes, count))) ParentLost();
  }
  void Beep() override {
    if (!Send(ParentFd(), kBeep, "")) ParentLost();
  }
  void Finish() override {
    dirty_ = true;
    SendScreen();
  }

 private:
  // The screen goes to the parent when it changed since it last went, at
  // pump and idle time: a drawing sends it once, not once per packet.
  void SendScreen() {
    if (TheMachine().TakeScreenChange()) dirty_ = true;
    if (!dirty_) return;
    dirty_ = false;
    if (!Send(ParentFd(), kScreen, ScreenBytes(TheMachine().screen))) ParentLost();
  }
  void Exchange(Message type, const std::string& payload) {
    // Taken before the send, so time spent waiting for the reply counts towards the 20 ms in Pump.
    last_exchange_ = std::chrono::steady_clock::now();
    Message reply{};
    std::string input;
    if (!Send(ParentFd(), type, payload) || !Receive(ParentFd(), &reply, &input) ||
        reply != kInput || input.empty())
      ParentLost();
    Machine& m = TheMachine();
    // Byte 0 is the break flag and key words follow, low byte first: 00 0D 1C is no break and
    // Enter, 0x1C0D. An odd byte at the end is ignored.
    for (size_t i = 1; i + 1 < input.size(); i += 2)
      m.PushKey(uint16_t(uint8_t(input[i]) | (uint8_t(input[i + 1]) << 8)));
    // Keys are queued before the break handler runs, so it finds them in place. With no handler
    // set, the break is dropped.
    if (input[0] != 0 && GetVector(0x1B) != 0) {
      Regs r;
      Int86(0x1B, r);
    }
  }

  bool dirty_ = true;
  std::chrono::steady_clock::time_point last_exchange_{};
};

// ---- The parent's side ----

std::string StartPayload(const char* const* argv) {
  std::string out;
  PutString(out, dos::SaveDriveState());
  std::vector<std::string> args;
  for (const char* const* a = argv; *a != nullptr; ++a) args.push_back(*a);
  PutNumber(out, uint32_t(args.size()), 4);
  for (const auto& a : args) PutString(out, a);
  // The program environment the parent was given.
  std::vector<std::string> environment;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq == std::string::npos || entry.compare(0, 6, "VEXLO_") == 0) continue;
    const char* value = dos::GetEnv(entry.substr(0, eq).c_str());
    if (value != nullptr) environment.push_back(entry.substr(0, eq) + "=" + value);
  }
  PutNumber(out, uint32_t(environment.size()), 4);
  for (const auto& e : environment) PutString(out, e);
  PutString(out, ScreenBytes(TheMachine().screen));
  return out;
}

// A break typed while the child runs, for the next input reply.
struct PendingBreak {
  bool pending = false;
};

struct BreakForwarding {
  static bool& Pending() { return TheMachine().Part<PendingBreak>().pending; }
  BreakForwarding() {
    saved = GetVector(0x1B);
    Pending() = false;
    routine = RegisterRoutine([](Regs&, std::span<const uint16_t>) { Pending() = true; });
    SetVector(0x1B, routine);
  }
  ~BreakForwarding() {
    SetVector(0x1B, saved);
    UnregisterRoutine(routine);
  }
  FarPtr saved = 0, routine = 0;
};

// Empties the parent's key queue, including keys typed before the child started: each key goes to
// the child and is not seen again here.
std::string InputPayload() {
  Machine& m = TheMachine();
  std::string out(1, BreakForwarding::Pending() ? '\1' : '\0');
  BreakForwarding::Pending() = false;
  while (!m.keys.empty()) {
    uint16_t key = m.keys.front();
    m.keys.pop_front();
    out += char(key & 0xFF);
    out += char(key >> 8);
  }
  return out;
}

// Serves the child until its end of the socket closes. False when the
// conversation broke down (the child is then stopped).
bool Serve(int fd, const char* const* argv) {
  Machine& m = TheMachine();
  while (true) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, 20);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      // Keep the front end alive (a window's events) while the child is busy.
      m.SafePoint();
      continue;
    }
    Message type{};
    std::string payload;
    if (!Receive(fd, &type, &payload)) return true;
    switch (type) {
      case kAskStart:
        if (!Send(fd, kStart, StartPayload(argv))) return false;
        break;
      case kScreen: {
        TextScreen screen;
        if (TakeScreen(payload, &screen)) {
          screen.KeepConsoleOf(m.screen);
          m.screen = screen;
          m.ScreenChanged();
        }
        break;
      }
      case kOutput:
        if (m.front) m.front->StandardOutput(payload.data(), payload.size());
        break;
      case kBeep:
        if (m.front) m.front->Beep();
        break;
      case kIdle:
        m.blocked_on_input = !payload.empty() && payload[0] != 0;
        if (m.keys.empty() && m.front) m.front->Idle();
        m.blocked_on_input = false;
        if (!Send(fd, kInput, InputPayload())) return false;
        break;
      case kPump:
        m.SafePoint();
        if (!Send(fd, kInput, InputPayload())) return false;
        break;
      default:
        return false;
    }
  }
}

}  // namespace

bool TakeChildStart(ChildStart* start) {
  const char* value = std::getenv(kChildFdVariable);
  if (value == nullptr) return false;
  int fd = std::atoi(value);
  unsetenv(kChildFdVariable);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  ParentFd() = fd;
  Message type{};
  std::string payload;
  if (!Send(fd, kAskStart, "") || !Receive(fd, &type, &payload) || type != kStart) {
    std::fputs("vexlo: the parent program does not answer\n", stderr);
    std::exit(1);
  }
  size_t at = 0;
  std::string screen;
  uint32_t count = 0;
  bool ok = TakeString(payload, &at, &start->drives) && TakeNumber(payload, &at, 4, &count);
  for (uint32_t i = 0; ok && i < count; ++i) {
    std::string arg;
    ok = TakeString(payload, &at, &arg);
    start->argv.push_back(arg);
  }
  ok = ok && TakeNumber(payload, &at, 4, &count);
  for (uint32_t i = 0; ok && i < count; ++i) {
    std::string entry;
    ok = TakeString(payload, &at, &entry);
    size_t eq = entry.find('=');
    if (ok && eq != std::string::npos)
      start->environment[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  ok = ok && TakeString(payload, &at, &screen) && TakeScreen(screen, &start->screen);
  if (!ok || start->argv.empty()) {
    std::fputs("vexlo: the parent program's start message is broken\n", stderr);
    std::exit(1);
  }
  return true;
}

std::unique_ptr<FrontEnd> MakeChildFrontEnd() {
  return std::make_unique<ChildFrontEnd>();
}

}  // namespace pc::detail

namespace pc::dos {

int SpawnWait(const char* path, const char* const* argv, uint16_t* error,
              Termination* termination) {
  uint16_t unused_error = 0;
  Termination unused_termination = kTerminatedNormally;
  if (error == nullptr) error = &unused_error;
  if (termination == nullptr) termination = &unused_termination;
  *error = kOk;
  *termination = kTerminatedNormally;
  std::string host;
  if (uint16_t e = DosPathToHost(path, &host)) {
    *error = e;
    return -1;
  }
  if (access(host.c_str(), F_OK) != 0) {
    *error = kFileNotFound;
    return -1;
  }
  if (access(host.c_str(), X_OK) != 0) {
    *error = kAccessDenied;
    return -1;
  }
  // The child prints on the same printer: what the parent sent goes first.
  detail::ClosePrinter();

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    *error = kInsufficientMemory;
    return -1;
  }
  fcntl(sv[1], F_SETFD, 0);
  std::vector<std::string> env_strings;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "VEXLO_CHILD_FD=", 15) != 0) env_strings.push_back(*e);
  }
  env_strings.push_back("VEXLO_CHILD_FD=" + std::to_string(sv[1]));
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string host_argv0 = host;
  char* host_argv[] = {host_argv0.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, host.c_str(), nullptr, nullptr, host_argv, envp.data());
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    *error = rc == ENOMEM || rc == E2BIG ? kInsufficientMemory : kFileNotFound;
    return -1;
  }

  bool served = false;
  try {
    detail::BreakForwarding forwarding;
    served = detail::Serve(sv[0], argv);
  } catch (...) {
    // The machine is being switched off (the window closed): the child goes
    // with it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(sv[0]);
    throw;
  }
  if (!served) kill(pid, SIGKILL);
  close(sv[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ForgetReadAhead();
  TheMachine().NoteActivity();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "vexlo: the child program %s ended abnormally (signal %d)\n", path,
                 WTERMSIG(status));
  } else {
    std::fprintf(stderr, "vexlo: the child program %s ended abnormally\n", path);
  }
  *termination = kTerminatedByError;
  return 255;
}

}  // namespace pc::dos
