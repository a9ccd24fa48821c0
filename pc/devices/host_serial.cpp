// A serial device of the host (VEXLO_COM1=/dev/ttyS0): the line settings the
// program writes into the 8250 are applied to it with termios, DTR and RTS
// follow the modem control register, bytes go both ways. The device is
// opened when the program first sets the port up, so that a program that
// never uses the port (a child program on the same machine) leaves it alone.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/devices/devices.h"

namespace pc::devices {
namespace {

constexpr size_t kMaxWaiting = 4096;

struct Speed {
  uint32_t baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{50, B50},        {75, B75},       {110, B110},     {134, B134},
                             {150, B150},      {200, B200},     {300, B300},     {600, B600},
                             {1200, B1200},    {1800, B1800},   {2400, B2400},   {4800, B4800},
                             {9600, B9600},    {19200, B19200}, {38400, B38400}, {57600, B57600},
                             {115200, B115200}};

speed_t NearestSpeed(uint32_t baud) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds) {
    const uint32_t d = s.baud > baud ? s.baud - baud : baud - s.baud;
    const uint32_t b = best->baud > baud ? best->baud - baud : baud - best->baud;
    if (d < b) best = &s;
  }
  return best->code;
}

class HostSerial;
// The devices that are open, for the polls. Never destroyed: the ports that
// own the devices are statics too and may go after it at exit.
std::vector<HostSerial*>& Open() {
  static auto* open = new std::vector<HostSerial*>;
  return *open;
}
void Opened(HostSerial* device) {
  Open().push_back(device);
  host_serial_open = true;
}
void Closed(HostSerial* device) {
  std::erase(Open(), device);
  host_serial_open = !Open().empty();
}

class HostSerial : public SerialDevice {
 public:
  HostSerial(std::string path, const char* setting) : path_(std::move(path)), setting_(setting) {}
  ~HostSerial() override {
    if (fd_ < 0) return;
    tcsetattr(fd_, TCSANOW, &saved_);
    close(fd_);
    Closed(this);
  }

  void Received(uint8_t byte) override {
    if (!Ready()) return;
    // A full output queue loses the byte, as a line without flow control does.
    if (write(fd_, &byte, 1) < 0 && errno != EAGAIN) Fail("cannot be written");
  }

  void LineChanged(const LineSettings& line) override {
    line_ = line;
    if (Ready()) Apply();
  }

  void ModemControl(uint8_t mcr) override {
    mcr_ = mcr;
    if (Ready()) ApplyModemControl();
  }

  // Takes what the device sent into the port.
  void Poll() {
    if (fd_ < 0 || port_->Waiting() > kMaxWaiting) return;
    uint8_t bytes[256];
    const ssize_t got = read(fd_, bytes, sizeof bytes);
    if (got < 0 && errno != EAGAIN && errno != EINTR) Fail("cannot be read");
    for (ssize_t i = 0; i < got; ++i) port_->Send(bytes[i]);
  }

 private:
  bool Ready() {
    if (fd_ >= 0) return true;
    if (failed_) return false;
    // The user's own path, opened as given.
    fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      Fail("cannot be opened");
      return false;
    }
    if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) {
      close(fd_);
      fd_ = -1;
      errno = ENOTTY;
      Fail("is not a serial device");
      return false;
    }
    Opened(this);
    Apply();
    ApplyModemControl();
    return true;
  }

  void Apply() {
    termios t = saved_;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[(line_.data_bits - 5) & 3];
    if (line_.two_stop_bits) t.c_cflag |= CSTOPB;
    // Mark and space parity have no termios flag of their own everywhere:
    // they go out as odd and even.
    if (line_.parity != 'N') t.c_cflag |= PARENB;
    if (line_.parity == 'O' || line_.parity == 'M') t.c_cflag |= PARODD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = NearestSpeed(line_.baud != 0 ? line_.baud : 1200);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd_, TCSANOW, &t) == 0) return;
    // Some devices (a pseudo-terminal) take only eight-bit words: the rest
    // of the settings still count.
    const int error = errno;
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
    if (tcsetattr(fd_, TCSANOW, &t) == 0) {
      if (!warned_) {
        std::fprintf(stderr, "vexlo: %s=%s does not take %d data bits; it gets eight\n", setting_,
                     path_.c_str(), line_.data_bits);
      }
      warned_ = true;
      return;
    }
    errno = error;
    Fail("does not take the line settings");
  }

  void ApplyModemControl() {
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return;  // a device without modem lines
    lines &= ~(TIOCM_DTR | TIOCM_RTS);
    if (mcr_ & 1) lines |= TIOCM_DTR;
    if (mcr_ & 2) lines |= TIOCM_RTS;
    ioctl(fd_, TIOCMSET, &lines);
  }

  // Says once what went wrong; the port then stays as if nothing were
  // plugged in.
  void Fail(const char* what) {
    if (!failed_) {
      std::fprintf(stderr, "vexlo: %s=%s %s (%s); nothing more goes to it\n", setting_,
                   path_.c_str(), what, std::strerror(errno));
    }
    failed_ = true;
    if (fd_ >= 0) {
      tcsetattr(fd_, TCSANOW, &saved_);
      close(fd_);
      Closed(this);
      fd_ = -1;
    }
  }

  std::string path_;
  const char* setting_;
  int fd_ = -1;
  bool failed_ = false;
  bool warned_ = false;  // said once that the word length is not its own
  termios saved_{};
  LineSettings line_;
  uint8_t mcr_ = 0;
};

}  // namespace

std::unique_ptr<SerialDevice> MakeHostSerial(const std::string& path, const char* setting) {
  return std::make_unique<HostSerial>(path, setting);
}

bool host_serial_open = false;

void PollOpenHostSerial() {
  for (HostSerial* device : std::vector<HostSerial*>(Open())) device->Poll();
}

}  // namespace pc::devices
