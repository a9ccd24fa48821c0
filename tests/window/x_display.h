// A virtual X display for the window tests, and a small X client that
// looks at it as the user would. The X headers stay in x_display.cpp: their
// macros (None, Bool, KeyPress...) would clash with everything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlo_test {

// An Xvfb server on a display number of its own choosing; display() is
// empty when none could be started.
class VirtualDisplay {
 public:
  // With `auth_file` the server lets in only clients with a cookie from it.
  explicit VirtualDisplay(const std::string& auth_file = "");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  int pid_ = 0;
  std::string display_;
};

// The X library, loaded when the test runs (the test programs link no X).
class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return display_ != nullptr; }

  // A top-level window whose title begins with `title`; 0 when there is none.
  uint64_t FindWindow(const std::string& title);
  // The same, waited for up to ten seconds while a program starts.
  uint64_t WaitForWindow(const std::string& title);
  void Resize(uint64_t window, int width, int height);
  // Destroys a window of another client, as a window manager or xkill may.
  void Destroy(uint64_t window);
  // The host pointer, in root window pixels.
  void MovePointer(int x, int y);
  // The host pointer into a window, in its pixels.
  void MovePointerInto(uint64_t window, int x, int y);
  // What a user types and clicks, made by the X server's test extension
  // (libXtst); false when it is not there. A key by its keysym name ("c",
  // "Down", "Escape"); a click is a press and its release sent together, as
  // a touchpad's tap comes.
  bool CanType() const;
  void Type(const char* keysym);
  void Click(int button);
  // The window's pixels as 0xRRGGBB; false while it cannot be read.
  bool Capture(uint64_t window, int width, int height, std::vector<uint32_t>* pixels);

  struct Library;  // the X functions, found at run time

 private:
  Library* library_ = nullptr;
  void* display_ = nullptr;
};

}  // namespace vexlo_test
