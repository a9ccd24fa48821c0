/*
 * Takes the program from its command line to its exit code. The start reads the switches, starts
 * the chosen devices and keeps the directory it was called from, then ViewNamedFile looks for a
 * file argument. Its result decides the rest: 1 ends the program after the view or the error
 * message, 0 leads to the shell cycles, with a start drive and directory from the arguments if
 * they name any. The steps share the Startup record, and the argument strings are put into upper
 * case in place.
 */
#include "vexloadi/startup/startup.h"

#include "common/text.h"
#include "pc/pc.h"
#include "vexloadi/devices/detect.h"
#include "vexloadi/devices/display.h"
#include "vexloadi/devices/pointer.h"
#include "vexloadi/shell/paths.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/device_switches.h"
#include "vexloadi/startup/settings.h"
#include "vexloadi/viewer/layers.h"
#include "vexloadi/viewer/viewer_state.h"

namespace vexloadi {

namespace {

void UpperCase(char* s) {
  for (; *s != '\0'; ++s) *s = char(std::toupper(uint8_t(*s)));
}

// Tested by changing to it and back, as DOS programs do.
bool IsExistingDirectory(const char* argument) {
  // DOS reports the current directory without its leading backslash, so the backslash is set here
  // and the rest filled in behind it: ACAD\DWG becomes \ACAD\DWG, an absolute path to go back to.
  char saved[68] = "\\";
  uint8_t drive = 0;
  char drive_letter = 0;
  if (argument[0] != '\0' && argument[1] == ':') {
    drive_letter = char(std::toupper(uint8_t(argument[0])));
    if (drive_letter < 'A' || drive_letter > 'Z') return false;
    drive = uint8_t(drive_letter - 'A' + 1);
  }
  if (pc::dos::GetCurrentDirectory(drive, saved + 1) != pc::dos::kOk) return false;
  if (pc::dos::ChangeDirectory(argument) != pc::dos::kOk) return false;
  char back[72];
  // Each drive has a current directory of its own, so the way back must name the drive the
  // argument named.
  if (drive_letter != 0) {
    std::snprintf(back, sizeof back, "%c:%s", drive_letter, saved);
  } else {
    std::snprintf(back, sizeof back, "%s", saved);
  }
  pc::dos::ChangeDirectory(back);
  return true;
}

bool IsBareDrive(const char* argument) {
  return std::strlen(argument) == 2 && argument[1] == ':';
}

// The directory of a file argument made absolute on its drive ("\SUB"):
// paths are later built as drive, colon, directory and name, which a
// relative directory ("." or "SUB\..") does not survive. `directory` is
// the argument's part before its last backslash, "" when it has none.
void AbsoluteDirectory(uint8_t drive, const std::string& directory, char* out, size_t size) {
  std::string walk;
  if (directory.empty() || directory[0] != '\\') {
    char current[68] = "";
    pc::dos::GetCurrentDirectory(drive, current);
    walk = std::string(current) + "\\";
  }
  walk += directory;
  std::string absolute;
  size_t start = 0;
  while (start <= walk.size()) {
    size_t end = walk.find('\\', start);
    if (end == std::string::npos) end = walk.size();
    std::string part = walk.substr(start, end - start);
    // A .. part takes off the last name, and at the root it takes off nothing. With ACAD\DWG
    // current, ..\SUB is walked as ACAD, DWG, .., SUB and gives \ACAD\SUB.
    if (part == "..") {
      size_t up = absolute.rfind('\\');
      absolute.resize(up == std::string::npos ? 0 : up);
    } else if (!part.empty() && part != ".") {
      absolute += "\\" + part;
    }
    start = end + 1;
  }
  std::snprintf(out, size, "%s", absolute.empty() ? "\\" : absolute.c_str());
}

// The first table row with the adaptor's code decides: more than two colours give 0x1E, fewer give
// 0x70, and so does a code that is not in the table.
void SetHighlightAttribute() {
  Startup.HighlightAttr = 0x70;
  for (int i = 0; i < kAdaptorRows; ++i) {
    if (uint16_t(AdaptorTable[i].code) == Startup.AdaptorCode) {
      Startup.HighlightAttr = AdaptorTable[i].colours <= 2 ? 0x70 : 0x1E;
      break;
    }
  }
}

void StartPointingDevice() {
  switch (Startup.PointingDeviceKind) {
    case PointingDevice::kAdiDigitizer:
      StartDigitizer();
      SetDigitizerStep(10, 10);
      break;
    case PointingDevice::kTabletCom1:
    case PointingDevice::kTabletCom2:
      StartTablet(int(Startup.PointingDeviceKind) - 1);  // COM1 or COM2
      SetDigitizerStep(10, 10);
      break;
    case PointingDevice::kMouse:
      StartMouse(Startup.MouseCode);
      SetMouseRatio(24, 16);
      break;
  }
}

void KeepStartDirectory() {
  // Drive letter, colon and backslash take 3 bytes, current holds at most 67 characters, and the
  // terminator makes 71, so the path is never cut.
  Startup.StartDirectory = static_cast<char*>(pc::dos::Alloc(71));
  if (Startup.StartDirectory == nullptr) FatalOutOfMemory();
  char current[68] = "";
  pc::dos::GetCurrentDirectory(0, current);
  Startup.CurrentDrive = pc::dos::GetCurrentDrive();
  std::snprintf(Startup.StartDirectory, 71, "%c:\\%s", char('A' + Startup.CurrentDrive - 1),
                current);
}

}  // namespace

int VexloadiMain(int argc, char** argv) {
  Startup.PointingDeviceKind = PointingDevice::kMouse;
  Startup.saved_cursor_shape = pc::bios::GetCursorShape();
  ReadDeviceSwitches();
  ChooseDevices();
  for (int i = 1; i < argc; ++i) {
    UpperCase(argv[i]);
    if (std::strcmp(argv[i], "/ACAD") == 0) Startup.AcadMode = true;
  }
  ReadDriverSwitches(argc, argv);
  Display.handler = 0;
  SetHighlightAttribute();
  StartPointingDevice();
  InstallCriticalErrorHandler();
  KeepStartDirectory();
  ClearLayerSnapshots();

  if (ViewNamedFile(argc, argv) == 0) {
    // An argument such as D:\WORK serves twice: its drive is selected here, and the loop below
    // finds it again as a directory.
    for (int i = 1; i < argc; ++i) {
      if (SelectStartDrive(argv[i])) break;
    }
    // The first cycle may start in a directory named on the command line.
    int directory_arg = 0;
    for (int i = 1; i < argc && directory_arg == 0; ++i) {
      if (argv[i][0] != '/' && IsExistingDirectory(argv[i])) directory_arg = i;
    }
    Startup.start_directory_argument = directory_arg ? argv[directory_arg] : nullptr;
    while (ShellCycle(Startup.start_directory_argument)) Startup.start_directory_argument = nullptr;
  }
  TermDisplay();
  RestoreTextScreen();
  return Startup.exit_code;
}

void ReadDriverSwitches(int argc, char** argv) {
  Startup.adi_vector = 0x7A;
  // Of several /I switches the last one counts, and one whose number comes out as 0 gives 0x7A.
  // Several /N switches add up, each working on the value the one before left.
  for (int i = 1; i < argc; ++i) {
    UpperCase(argv[i]);
    if (std::strncmp(argv[i], "/I", 2) == 0) {
      Startup.adi_vector = ParseHexSwitch(argv[i] + 2);
      if (Startup.adi_vector == 0) Startup.adi_vector = 0x7A;
    }
    if (std::strncmp(argv[i], "/N", 2) == 0)
      Startup.screen_config = ApplyScreenSwitch(argv[i], Startup.screen_config);
  }
}

// Returns 0 when the arguments name no file and the shell should run, 1 when a file was named,
// whether or not it could be shown. The tree root made first is freed on each way out.
int ViewNamedFile(int argc, char** argv) {
  NewTreeRoot();
  if (argc < 2) {
    FreeTree();
    return 0;
  }
  const char* argument = nullptr;
  for (int i = 1; i < argc && argument == nullptr; ++i) {
    const char* a = argv[i];
    if (a[0] == '/' || IsBareDrive(a) || IsExistingDirectory(a)) continue;
    argument = a;
  }
  // The tree root is the shell's: it builds its own, and after a view the
  // program ends.
  if (argument == nullptr) {
    FreeTree();
    return 0;
  }

  char path[kPathBytes];
  std::snprintf(path, sizeof path, "%s", argument);
  UpperCase(path);
  bool accepted = true;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) {
    if (std::strlen(path) + 4 < sizeof path)
      std::strcat(path, ".DWG");
    else
      accepted = false;
  } else {
    accepted = std::strcmp(dot, ".SLD") == 0 || std::strcmp(dot, ".DWG") == 0;
  }
  uint16_t handle = 0;
  // The file is opened only to see that it can be read and is closed at once. A refused name is
  // never tried.
  if (accepted && pc::dos::Open(path, pc::dos::kOpenRead, &handle) == pc::dos::kOk) {
    pc::dos::Close(handle);
    const char* rest = path;
    if (path[0] != '\0' && path[1] == ':') {
      // The path is in upper case by now, so C gives 3. The drive must be current before
      // GetCurrentDrive is asked for it below.
      Startup.CurrentDrive = uint8_t(path[0] - 'A' + 1);
      pc::dos::SetCurrentDrive(Startup.CurrentDrive);
      rest = path + 2;
    }
    const char* slash = std::strrchr(rest, '\\');
    const char* name = slash != nullptr ? slash + 1 : rest;
    FormatCut(Shell.ViewNames[0], sizeof Shell.ViewNames[0], "%s", name);
    // \ACAD\DWG\HOUSE.DWG gives the directory \ACAD\DWG. For a file in the root the part before
    // the backslash is empty, which would read as no directory at all, so the root is written out
    // as a backslash.
    std::string directory = slash == nullptr ? "" : slash == rest ? "\\" : std::string(rest, slash);
    AbsoluteDirectory(pc::dos::GetCurrentDrive(), directory, Shell.CurrentPath,
                      sizeof Shell.CurrentPath);
    // F7 and F8 step through the folder of the named file.
    ListNamedFileDirectory(Shell.ViewNames[0]);
    ViewSelection(1);
    if (!Viewer.first_file_opened) Startup.exit_code = kExitFileNotShown;
    FreeTree();
    return 1;
  }
  // A host path is reported as the user typed it.
  const char* typed = pc::dos::TypedArgument(argument);
  pc::dos::Printf("\nCan't open %s\npress a key", typed != nullptr ? typed : path);
  pc::bios::ReadKey();
  Startup.exit_code = kExitFileNotShown;
  FreeTree();
  return 1;
}

// Takes an argument that begins with a drive letter and colon, whatever follows, and makes that
// drive current if its root can be entered. Otherwise it returns 0 and the drive stays as it was.
int SelectStartDrive(char* argument) {
  UpperCase(argument);
  if (std::strlen(argument) < 2 || argument[1] != ':' || argument[0] < 'A' || argument[0] > 'Z')
    return 0;
  char root[4] = {argument[0], ':', '\\', '\0'};
  if (!IsExistingDirectory(root)) return 0;
  Startup.CurrentDrive = uint8_t(argument[0] - 'A' + 1);
  pc::dos::SetCurrentDrive(Startup.CurrentDrive);
  return 1;
}

// On entry path must hold the drive and colon, such as C:, to which the directory is added.
// Returns 0 and leaves path and Shell.CurrentPath alone when the argument is not a directory.
int FindStartDirectory(const char* argument, char* path) {
  if (!IsExistingDirectory(argument)) return 0;
  const char* a = argument;
  if (a[0] != '\0' && a[1] == ':') a += 2;
  if (a[0] == '\\') {
    std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "%s", a);
    // For the root, path stays the bare C: that ScanDirectory takes for a drive's root.
    if (std::strcmp(a, "\\") != 0) std::strncat(path, a, 79 - std::strlen(path));
  } else {
    char directory[68] = "";
    pc::dos::GetCurrentDirectory(uint8_t(path[0] - 'A' + 1), directory);
    char joined[160];
    std::snprintf(joined, sizeof joined, "%s\\%s%s%s", path, directory, directory[0] ? "\\" : "",
                  a);
    // "X:" + the drive's directory (with its backslash unless at the root) + the argument.
    FormatCut(path, kPathBytes, "%s", joined);
    std::snprintf(Shell.CurrentPath, sizeof Shell.CurrentPath, "%s", path + 2);
  }
  // The shell rebuilds everything after the last backslash.
  const char* last = std::strrchr(Shell.CurrentPath, '\\');
  // In \ACAD\DWG the last backslash is at index 5, so the prefix is \ACAD; in \DWG it is at 0 and
  // the prefix is empty.
  size_t prefix = last != nullptr ? size_t(last - Shell.CurrentPath) : 0;
  std::snprintf(Tree.PathPrefix, sizeof Tree.PathPrefix, "%.*s", int(prefix), Shell.CurrentPath);
  return 1;
}

}  // namespace vexloadi
