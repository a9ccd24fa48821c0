// The entry of VEXLOADI and the command-line steps of its start.
#pragma once

namespace vexloadi {

int VexloadiMain(int argc, char** argv);
void ReadDriverSwitches(int argc, char** argv);
int ViewNamedFile(int argc, char** argv);
int SelectStartDrive(char* argument);
int FindStartDirectory(const char* argument, char* path);

}  // namespace vexloadi
