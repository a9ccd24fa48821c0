/*
 * Starts a private Xvfb server for a test and drives it through a small X client whose library
 * functions are looked up at run time. VirtualDisplay spawns the server, reads the display number
 * back over a pipe and keeps it as a name an XClient can connect to. XClient holds a table of
 * function pointers and one connection, and needs ok() to be true before windows are searched,
 * changed or captured or the pointer is moved. Where the X headers are absent at build time, stubs
 * take the client's place, with WaitForWindow shared by both.
 */
#include "tests/window/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define VEXLO_TEST_HAVE_XLIB 1
#endif

extern char** environ;

namespace vexlo_test {
namespace {

// Tries each PATH entry in turn and returns the first executable match, or an empty string. With
// "/a:/b" the second pass starts at 3 and ends at 5, and the next start, 6, lies past the size and
// stops the loop.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& auth_file) {
  std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  // The child inherits the write end under the same descriptor number, so the number can be passed
  // as text.
  std::string fd_text = std::to_string(fds[1]);
  std::vector<std::string> args{xvfb, "-displayfd",   fd_text,     "-screen",
                                "0",  "1280x1024x24", "-nolisten", "tcp"};
  if (!auth_file.empty()) args.insert(args.end(), {"-auth", auth_file});
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must be complete before this loop and
  // outlive the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, a server that dies early leaves the pipe without a writer, and
  // the loop below sees end of file instead of waiting for its timeout.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  // Xvfb writes its display number once it takes clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each byte, not to the whole number. The text "99" and a newline give
  // ":99"; if nothing arrives, display_ stays empty, but pid_ is set and the destructor still
  // stops the server.
  while (poll(&p, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // pid_ is 0 when nothing was spawned, and kill with 0 would signal the test's own process group.
  // The wait reaps the child, so no zombie is left.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

#ifdef VEXLO_TEST_HAVE_XLIB

// dlsym returns untyped addresses, so each signature here must agree with Xlib's own declaration;
// the compiler cannot check it.
struct XClient::Library {
  void* handle = nullptr;
  Display* (*open)(const char*) = nullptr;
  int (*close)(Display*) = nullptr;
  Window (*root)(Display*) = nullptr;
  Status (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
  Status (*fetch_name)(Display*, Window, char**) = nullptr;
  int (*free)(void*) = nullptr;
  int (*resize)(Display*, Window, unsigned, unsigned) = nullptr;
  int (*destroy)(Display*, Window) = nullptr;
  int (*warp)(Display*, Window, Window, int, int, unsigned, unsigned, int, int) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long,
                       int) = nullptr;
  XErrorHandler (*error_handler)(XErrorHandler) = nullptr;
  KeySym (*string_to_keysym)(const char*) = nullptr;
  KeyCode (*keysym_to_keycode)(Display*, KeySym) = nullptr;
  // The test extension, from its own library.
  void* test_handle = nullptr;
  int (*fake_key)(Display*, unsigned, Bool, unsigned long) = nullptr;
  int (*fake_button)(Display*, unsigned, Bool, unsigned long) = nullptr;

  // F comes from the member passed in, so the cast follows its declared type. A null `from` means
  // libX11, and the result lets lookups be chained until one fails.
  template <typename F>
  bool Load(F& function, const char* name, void* from = nullptr) {
    function = reinterpret_cast<F>(dlsym(from != nullptr ? from : handle, name));
    return function != nullptr;
  }
};

namespace {

// Scales one colour channel to 0..255 by shifting mask and pixel down together. For mask 0xF800
// and pixel 0x8000 they become 31 and 16, and 16 * 255 / 31 gives 131.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no low bit to reach, so the loop below would never end.
  if (mask == 0) return 0;
  while ((mask & 1) == 0) {
    mask >>= 1;
    pixel >>= 1;
  }
  return uint32_t((pixel & mask) * 255 / mask);
}

// Searches depth first, testing the window itself before its children, and stops at the first
// match.
Window Find(XClient::Library* x, Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (x->fetch_name(d, w, &name) != 0 && name != nullptr) {
    // The title may go on with what is shown ("Vexlo — ~/cad/plan.dwg").
    bool match = std::string(name).rfind(title, 0) == 0;
    x->free(name);
    if (match) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // A window can vanish between being listed and being queried; returning 0 lets the caller go on
  // with its siblings.
  if (x->query_tree(d, w, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = Find(x, d, children[i], title);
  if (children != nullptr) x->free(children);
  return found;
}

}  // namespace

XClient::XClient(const std::string& display) {
  auto* x = new Library;
  // Stored before anything can fail, because the destructor dereferences library_ even after an
  // early return.
  library_ = x;
  x->handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x->handle == nullptr) return;
  bool ok = x->Load(x->open, "XOpenDisplay") && x->Load(x->close, "XCloseDisplay") &&
            x->Load(x->root, "XDefaultRootWindow") && x->Load(x->query_tree, "XQueryTree") &&
            x->Load(x->fetch_name, "XFetchName") && x->Load(x->free, "XFree") &&
            x->Load(x->resize, "XResizeWindow") && x->Load(x->destroy, "XDestroyWindow") &&
            x->Load(x->warp, "XWarpPointer") && x->Load(x->sync, "XSync") &&
            x->Load(x->get_image, "XGetImage") && x->Load(x->error_handler, "XSetErrorHandler");
  if (!ok) return;
  x->test_handle = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x->test_handle != nullptr &&
      !(x->Load(x->fake_key, "XTestFakeKeyEvent", x->test_handle) &&
        x->Load(x->fake_button, "XTestFakeButtonEvent", x->test_handle) &&
        x->Load(x->string_to_keysym, "XStringToKeysym") &&
        x->Load(x->keysym_to_keycode, "XKeysymToKeycode"))) {
    // CanType tests only this pointer, so clearing it turns off both Type and Click when any of
    // the four functions is missing.
    x->fake_key = nullptr;
  }
  // A window not yet shown answers with an X error; the default handler
  // would end the test program.
  x->error_handler([](Display*, XErrorEvent*) { return 0; });
  display_ = x->open(display.c_str());
}

XClient::~XClient() {
  // The connection is closed while the library holding the close function is still loaded, and the
  // table goes last because it holds the handles.
  if (display_ != nullptr) library_->close(static_cast<Display*>(display_));
  if (library_->test_handle != nullptr) dlclose(library_->test_handle);
  if (library_->handle != nullptr) dlclose(library_->handle);
  delete library_;
}

uint64_t XClient::FindWindow(const std::string& title) {
  Display* d = static_cast<Display*>(display_);
  return Find(library_, d, library_->root(d), title);
}

void XClient::Resize(uint64_t window, int width, int height) {
  Display* d = static_cast<Display*>(display_);
  library_->resize(d, Window(window), unsigned(width), unsigned(height));
  // Xlib buffers requests; the sync sends them and waits until the server has handled them. False
  // keeps queued events.
  library_->sync(d, False);
}

void XClient::Destroy(uint64_t window) {
  Display* d = static_cast<Display*>(display_);
  library_->destroy(d, Window(window));
  library_->sync(d, False);
}

void XClient::MovePointer(int x, int y) {
  Display* d = static_cast<Display*>(display_);
  // With None as the source the move does not depend on where the pointer is now, and the four
  // zeros go unused.
  library_->warp(d, None, library_->root(d), 0, 0, 0, 0, x, y);
  library_->sync(d, False);
}

void XClient::MovePointerInto(uint64_t window, int x, int y) {
  Display* d = static_cast<Display*>(display_);
  library_->warp(d, None, Window(window), 0, 0, 0, 0, x, y);
  library_->sync(d, False);
}

bool XClient::CanType() const {
  return display_ != nullptr && library_->fake_key != nullptr;
}

void XClient::Type(const char* keysym) {
  if (!CanType()) return;
  Display* d = static_cast<Display*>(display_);
  // Only this key is pressed, with no modifier held.
  KeyCode code = library_->keysym_to_keycode(d, library_->string_to_keysym(keysym));
  library_->fake_key(d, code, True, 0);
  library_->fake_key(d, code, False, 0);
  library_->sync(d, False);
}

void XClient::Click(int button) {
  if (!CanType()) return;
  Display* d = static_cast<Display*>(display_);
  library_->fake_button(d, unsigned(button), True, 0);
  library_->fake_button(d, unsigned(button), False, 0);
  library_->sync(d, False);
}

bool XClient::Capture(uint64_t window, int width, int height, std::vector<uint32_t>* pixels) {
  Display* d = static_cast<Display*>(display_);
  // The rectangle must lie inside a viewable window; otherwise the server reports an error, which
  // the installed handler swallows, and the result is null.
  XImage* image = library_->get_image(d, Window(window), 0, 0, unsigned(width), unsigned(height),
                                      AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  pixels->resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Called through the image's own function table, so no further symbol has to be loaded.
      unsigned long p = image->f.get_pixel(image, x, y);
      (*pixels)[size_t(y) * size_t(width) + size_t(x)] = (Channel(p, image->red_mask) << 16) |
                                                         (Channel(p, image->green_mask) << 8) |
                                                         Channel(p, image->blue_mask);
    }
  }
  image->f.destroy_image(image);
  return true;
}

#else

struct XClient::Library {};

// display_ stays null here, so ok() is false.
XClient::XClient(const std::string&) : library_(new Library) {}
XClient::~XClient() {
  delete library_;
}
uint64_t XClient::FindWindow(const std::string&) {
  return 0;
}
void XClient::Resize(uint64_t, int, int) {}
void XClient::Destroy(uint64_t) {}
void XClient::MovePointer(int, int) {}
void XClient::MovePointerInto(uint64_t, int, int) {}
bool XClient::CanType() const {
  return false;
}
void XClient::Type(const char*) {}
void XClient::Click(int) {}
bool XClient::Capture(uint64_t, int, int, std::vector<uint32_t>*) {
  return false;
}

#endif

// Makes up to 100 tries with a pause of 100 ms after each miss, and returns 0 if none succeeds.
uint64_t XClient::WaitForWindow(const std::string& title) {
  uint64_t window = 0;
  for (int i = 0; i < 100 && window == 0; ++i) {
    window = FindWindow(title);
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return window;
}

}  // namespace vexlo_test
