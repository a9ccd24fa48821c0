// The entry of VEXLOADI and the command-line steps of its start.
#pragma once

int VexloadiMain(int argc, char** argv);
void ReadDriverSwitches(int argc, char** argv);
int ViewNamedFile(int argc, char** argv);
int SelectStartDrive(char* argument);
int FindStartDirectory(const char* argument, char* path);

// The start directory argument handed to the first shell cycle, or null.
extern const char* StartDirectoryArgument;
