// Choosing the front end, and loading one that lives in a module.
//
// VEXLO_HOST names the front end; without it the first row of kFrontEnds
// whose cheap test holds and that opens is taken, and the headless front
// end when none does. A front end whose host libraries are large (SDL for
// the window, the terminal's libraries) is built as a module of its own,
// vexlo-NAME.so beside the program, and loaded only when it is tried: a
// headless run loads no display library, and starts that much faster.
//
// To add a front end: build its sources with vexlo_front_end_module(NAME
// ...) in pc/CMakeLists.txt, define VexloOpenFrontEnd (front_end_module.h)
// in them, and give it a row below, in the order the default tries them.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/core/front_end_module.h"
#include "pc/core/machine.h"

namespace pc {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool DisplayNamed() {
  return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

bool StandardStreamsAreTerminal() {
  return isatty(0) == 1 && isatty(1) == 1;
}

struct FrontEndKind {
  const char* name;  // its VEXLO_HOST value, and the module's name
  // Whether the default tries it: a test that loads nothing.
  bool (*worth_trying)();
};

constexpr FrontEndKind kFrontEnds[] = {
    {"window", DisplayNamed},
    {"terminal", StandardStreamsAreTerminal},
};

// Why a front end could not be opened; `built` is false when its module is
// not beside the program at all.
struct Refusal {
  std::string why;
  bool built = true;
};

std::unique_ptr<FrontEnd> OpenFromModule(const Settings& settings, const std::string& name,
                                         Refusal* refusal) {
  const std::string& folder =
      settings.module_dir.empty() ? settings.program_dir : settings.module_dir;
  std::string path = folder + "/vexlo-" + name + ".so";
  if (access(path.c_str(), F_OK) != 0) {
    refusal->why = "this build has no " + name + " front end (" + path + " is missing)";
    refusal->built = false;
    return nullptr;
  }
  // The module stays loaded to the end of the process: the front end's code
  // and its libraries' exit handlers are in it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    refusal->why = std::string("cannot load ") + path + ": " + dlerror();
    return nullptr;
  }
  auto open = reinterpret_cast<OpenFrontEndFunction>(dlsym(module, kOpenFrontEndSymbol));
  if (open == nullptr) {
    refusal->why = path + " is not a front end: " + dlerror();
    return nullptr;
  }
  std::unique_ptr<FrontEnd> front(open(settings, &refusal->why));
  if (front == nullptr && refusal->why.empty()) refusal->why = "it cannot open";
  return front;
}

// A key script that is wrong ends the run before the program starts: typed
// on, its keys would do what nobody meant.
std::unique_ptr<FrontEnd> MakeHeadless(const Settings& settings) {
  std::string error;
  std::unique_ptr<FrontEnd> front = MakeHeadlessFrontEnd(settings, &error);
  if (front == nullptr) std::fprintf(stderr, "vexlo: %s\n", error.c_str());
  return front;
}

}  // namespace

std::unique_ptr<FrontEnd> MakeFrontEnd(const Settings& settings) {
  const std::string& host = settings.host;
  if (host == "headless") return MakeHeadless(settings);
  bool known = false;
  for (const FrontEndKind& kind : kFrontEnds) known = known || host == kind.name;
  if (known) {
    Refusal refusal;
    std::unique_ptr<FrontEnd> front = OpenFromModule(settings, host, &refusal);
    if (front == nullptr) {
      std::fprintf(stderr, "vexlo: cannot open the %s front end (VEXLO_HOST=%s): %s\n",
                   host.c_str(), host.c_str(), refusal.why.c_str());
    }
    return front;
  }
  // The default: a front end that was worth trying and failed is said in
  // one line, with the one taken instead.
  std::string refused;
  for (const FrontEndKind& kind : kFrontEnds) {
    if (!kind.worth_trying()) continue;
    Refusal refusal;
    std::unique_ptr<FrontEnd> front = OpenFromModule(settings, kind.name, &refusal);
    if (front != nullptr) {
      if (!refused.empty())
        std::fprintf(stderr, "vexlo: %s; using the %s\n", refused.c_str(), kind.name);
      return front;
    }
    if (!refusal.built) continue;
    if (!refused.empty()) refused += ", ";
    refused += "no " + std::string(kind.name) + " (" + refusal.why + ")";
  }
  if (!refused.empty()) std::fprintf(stderr, "vexlo: %s; running headless\n", refused.c_str());
  return MakeHeadless(settings);
}

}  // namespace pc
