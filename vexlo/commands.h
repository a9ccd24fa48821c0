// The subcommands of vexlo: each file of this folder that runs one gives
// its help text and its entry here, and main.cpp lists them in its table.
#pragma once

namespace vexlo {

// The exit codes every subcommand ends with.
constexpr int kExitWhole = 0;    // every file was drawn (or read) whole
constexpr int kExitPartial = 1;  // some were read only in part, or not at all
constexpr int kExitUsage = 2;    // the command line was wrong

// Each takes the arguments after its own name.
int RunExport(int argc, char** argv);
int RunThumbnail(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunIndex(int argc, char** argv);
int RunSearch(int argc, char** argv);

extern const char kExportHelp[];
extern const char kThumbnailHelp[];
extern const char kInfoHelp[];
extern const char kIndexHelp[];
extern const char kSearchHelp[];

// Says "vexlo NAME: MESSAGE" and the hint to --help on standard error;
// returns kExitUsage.
int UsageError(const char* command, const char* message);
// Whether the argument asks for the help text.
bool IsHelp(const char* argument);

}  // namespace vexlo
