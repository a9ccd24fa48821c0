// The entry of VEXLOADI and the command-line steps of its start.
#pragma once

namespace vexloadi {

// Exit codes a script can test. Fatal stops (out of memory, the pointing
// device or the display driver refusing) end with 1.
constexpr int kExitNormal = 0;
constexpr int kExitFileNotShown = 2;

int VexloadiMain(int argc, char** argv);
void ReadDriverSwitches(int argc, char** argv);
int ViewNamedFile(int argc, char** argv);
int SelectStartDrive(char* argument);
int FindStartDirectory(const char* argument, char* path);

}  // namespace vexloadi
