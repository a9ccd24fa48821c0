// Program start and end on the machine.
#include "pc/core/program.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pc/core/child.h"
#include "pc/core/machine.h"
#include "pc/core/program_drive.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"

extern char** environ;

namespace pc {
namespace {

struct ProgramStart {
  std::string path;  // argv[0], "Z:\VEXLOADI.EXE"
  std::string tail;  // the PSP command tail
  std::map<std::string, std::string> environment;
  std::vector<std::string> args;  // argv[1...] as the C start-up parses the tail
  // Arguments that pc put in the place of host paths, with what was typed.
  std::vector<std::pair<std::string, std::string>> typed;
};

ProgramStart& Start() {
  return TheMachine().Part<ProgramStart>();
}

// The command's name as the host user typed it, without its folder.
std::string HostName(const char* argv0) {
  std::string name = argv0;
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The C start-up of a DOS program splits the tail at blanks; double quotes
// group.
std::vector<std::string> SplitTail(const std::string& tail) {
  std::vector<std::string> args;
  std::string current;
  bool in_quotes = false, have = false;
  for (char c : tail) {
    if (c == '"') {
      in_quotes = !in_quotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(current);
  return args;
}

}  // namespace

int RunProgram(int host_argc, char** host_argv, const char* dos_name, ProgramMain program_main,
               const ResidentDrivers& drivers, const ProgramAbout& about) {
  // A program started by another on this PC runs on the parent's machine;
  // the parent has said what is wrong with the settings already.
  detail::ChildStart child;
  bool is_child = detail::TakeChildStart(&child);
  // A host user's first words to a command: answered here, before a window
  // opens or the program reads "--VERSION" as a file name.
  bool help = false;
  for (int i = 1; i < host_argc && !is_child; ++i) {
    const std::string arg = host_argv[i];
    if (arg == "--version") {
      std::printf("%s %s\n", HostName(host_argv[0]).c_str(), about.version ? about.version : "");
      return 0;
    }
    if (arg == "--help") {
      if (about.usage != nullptr || about.help_switch == nullptr) {
        std::fputs(about.usage ? about.usage : "", stdout);
        return 0;
      }
      help = true;
    }
  }
  std::string executable_folder = ExecutableFolder(host_argv[0]);
  std::string drive_problem;
  std::string program_drive = ProgramDriveFolder(executable_folder, UserDataHome(), &drive_problem);
  if (!drive_problem.empty() && !is_child)
    std::fprintf(stderr, "vexlo: %s\n", drive_problem.c_str());
  Settings settings = Settings::FromEnvironment(program_drive, !is_child);
  settings.module_dir = executable_folder;
  std::unique_ptr<FrontEnd> front = is_child ? detail::MakeChildFrontEnd() : MakeFrontEnd(settings);
  // The front end asked for cannot serve: said, as for any device that
  // cannot be started.
  if (front == nullptr) return 1;
  BootMachine(settings, drivers, std::move(front));

  ProgramStart& start = Start();
  std::string tail;
  start.environment.clear();
  if (is_child) {
    dos::RestoreDriveState(child.drives);
    TheMachine().screen = child.screen;
    TheMachine().screen.ResetConsole();
    start.path = child.argv[0];
    for (size_t i = 1; i < child.argv.size(); ++i) {
      const std::string& arg = child.argv[i];
      tail += arg.find(' ') == std::string::npos ? " " + arg : " \"" + arg + "\"";
    }
    start.environment = child.environment;
  } else {
    dos::InitDrives(settings);
    start.path = std::string("Z:\\") + dos_name;
    start.typed.clear();
    for (int i = 1; i < host_argc && !help; ++i) {
      std::string dos = dos::HostArgToDos(host_argv[i]);
      if (dos != host_argv[i]) start.typed.emplace_back(dos, host_argv[i]);
      tail += " " + dos;
    }
    if (help) tail = std::string(" ") + about.help_switch;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string entry = *e;
      size_t eq = entry.find('=');
      if (eq == std::string::npos || entry.compare(0, 6, "VEXLO_") == 0) continue;
      start.environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  if (tail.size() > 127) tail.resize(127);
  start.tail = tail;
  start.args = SplitTail(tail);

  // The program may change its arguments in place (upper-casing them).
  std::vector<std::vector<char>> storage;
  storage.emplace_back(start.path.begin(), start.path.end());
  for (const std::string& arg : start.args) storage.emplace_back(arg.begin(), arg.end());
  std::vector<char*> argv;
  for (auto& s : storage) {
    s.push_back('\0');
    argv.push_back(s.data());
  }
  argv.push_back(nullptr);

  int exit_code = 0;
  try {
    exit_code = program_main(int(storage.size()), argv.data());
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
    // Switched off (the window closed, the terminal gone), the PC loses what
    // was being written as at a power loss: no half-written file takes its
    // name.
    if (!end.by_program) dos::DropOpenFiles();
  }
  int shutdown_code = ShutdownMachine();
  if (shutdown_code != 0) exit_code = shutdown_code;
  return exit_code & 0xFF;
}

}  // namespace pc

namespace pc::dos {

void Exit(int code) {
  throw ProgramEnd{code, true};
}

const char* CommandTail() {
  return Start().tail.c_str();
}

const char* GetEnv(const char* name) {
  auto found = Start().environment.find(name);
  return found == Start().environment.end() ? nullptr : found->second.c_str();
}

const char* ProgramPath() {
  return Start().path.c_str();
}

const char* TypedArgument(const char* argument) {
  for (const auto& [dos, typed] : Start().typed) {
    if (strcasecmp(dos.c_str(), argument) == 0) return typed.c_str();
  }
  return nullptr;
}

}  // namespace pc::dos

namespace pc::testing {

// Sets what a program started now would see (unit tests of program code).
void SetProgramStart(const std::string& path, const std::string& tail,
                     const std::map<std::string, std::string>& environment) {
  Start().path = path;
  Start().tail = tail;
  Start().args = SplitTail(tail);
  Start().environment = environment;
}

}  // namespace pc::testing
