// vexlo: the host command for an archive of drawings and slides. Each
// subcommand draws with the programs' own code on a machine of its own.
#include <cstdio>
#include <cstring>

#include "vexlo/commands.h"

namespace vexlo {
namespace {

// One row of the command table. main compares `name` exactly, case included, and hands `run` the
// arguments after it; what `run` returns becomes the exit code of the process.
struct Subcommand {
  const char* name;
  const char* summary;
  const char* help;
  int (*run)(int argc, char** argv);
};

// One row a subcommand.
const Subcommand kSubcommands[] = {
    {"export", "drawings and slides to SVG, PDF or PNG files", kExportHelp, RunExport},
    {"thumbnail", "a small PNG picture of a drawing or slide (for file managers)", kThumbnailHelp,
     RunThumbnail},
    {"info", "what a drawing's header and tables say, as text or JSON", kInfoHelp, RunInfo},
    {"index", "the catalogue of the drawings and slides below folders, brought up to date",
     kIndexHelp, RunIndex},
    {"search", "drawings and slides of the catalogue by their texts, layers and blocks",
     kSearchHelp, RunSearch},
};

void PrintOverview(FILE* out) {
  std::fputs(
      "Usage: vexlo COMMAND [OPTIONS] ARGUMENTS...\n"
      "\n"
      "Vexlo's host command for archives of old CAD drawings (DWG, releases 2.5 to 12)\n"
      "and slides (SLD). It draws with the viewer's own code, so that what it writes\n"
      "is what vexloadi shows.\n"
      "\n"
      "Commands:\n",
      out);
  // Names are padded to ten columns, so the summaries line up as long as no name is longer;
  // "thumbnail" takes nine.
  for (const Subcommand& c : kSubcommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fputs(
      "\n"
      "vexlo COMMAND --help says more about each. Exit codes: 0 every file was drawn\n"
      "whole, 1 some were read only in part or not at all, 2 a usage error.\n",
      out);
}

}  // namespace

bool IsHelp(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// Returns the exit code as well as printing, so that a caller can end with `return
// UsageError(...)`.
int UsageError(const char* command, const char* message) {
  std::fprintf(stderr, "vexlo %s: %s\n(vexlo %s --help says how it is used)\n", command, message,
               command);
  return kExitUsage;
}

}  // namespace vexlo

int main(int argc, char** argv) {
  using namespace vexlo;
  if (argc < 2) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  // Both `vexlo help info` and `vexlo --help info` print the help of info. A name that is not in
  // the table falls through to the overview and still exits as a success.
  if (IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
    if (argc >= 3) {
      for (const Subcommand& c : kSubcommands) {
        if (std::strcmp(argv[2], c.name) == 0) {
          std::fputs(c.help, stdout);
          return kExitWhole;
        }
      }
    }
    PrintOverview(stdout);
    return kExitWhole;
  }
  for (const Subcommand& c : kSubcommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // The scan runs before the command sees its arguments, so --help wins even where an option's
    // value is expected, as in `search --db --help`. It ends at "--", so `search -- --help`
    // reaches the command as a query.
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--") == 0) break;
      if (IsHelp(argv[i])) {
        std::fputs(c.help, stdout);
        return kExitWhole;
      }
    }
    // The program and command names are dropped: `vexlo search --json door` runs with argc 2 and
    // argv[0] "--json", so a command reads its arguments from index 0.
    return c.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "vexlo: there is no command \"%s\"\n\n", argv[1]);
  PrintOverview(stderr);
  return kExitUsage;
}
