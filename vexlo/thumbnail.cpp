// vexlo thumbnail: a small PNG of a drawing or slide, for file managers
// (the freedesktop thumbnailer calls it with the size, the file and the
// picture to write).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vexlo/commands.h"
#include "vexlo/output_file.h"
#include "vexlo/page.h"
#include "vexlo/session.h"
#include "vexlo/vector_writer.h"

namespace vexlo {

const char kThumbnailHelp[] =
    "Usage: vexlo thumbnail [-s SIZE] IN OUT.png\n"
    "\n"
    "Writes a PNG picture of the drawing or slide IN, SIZE pixels on its long side\n"
    "(default 256, from 16 to 4096), in the viewer's colours on black. A drawing is\n"
    "shown at its stored view, or fitted to what it draws when the stored view shows\n"
    "nothing. OUT is replaced.\n"
    "\n"
    "  -s SIZE    the long side in pixels\n"
    "  --help     this text\n"
    "\n"
    "Exit codes: 0 the picture was made from the whole file, 1 from part of it or\n"
    "not at all (then OUT is not written), 2 a usage error.\n";

// argv starts after the command's own name, so the first word is already an option or a file. The
// order below keeps OUT as it was on early failures: the input is opened before anything is
// created for the output, and drawing goes to a temporary file that becomes OUT only at the end.
int RunThumbnail(int argc, char** argv) {
  int size = 256;
  std::vector<std::string> names;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-s" || a == "--size") {
      if (i + 1 >= argc) return UsageError("thumbnail", "-s takes the size in pixels");
      const std::string v = argv[++i];
      // At most five digits keep atoi within an int: 99999 gets through here and is then refused
      // by the range check, while "-5", "12a" and an empty word stop at this line.
      if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos)
        return UsageError("thumbnail", "-s takes the size in pixels");
      size = std::atoi(v.c_str());
      if (size < 16 || size > 4096) return UsageError("thumbnail", "-s is from 16 to 4096");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("thumbnail", ("there is no option " + a).c_str());
    } else {
      // A lone "-" also lands here, as a file name.
      names.push_back(a);
    }
  }
  if (names.size() != 2) return UsageError("thumbnail", "name the input and the output picture");
  std::error_code same_error;
  // Compares the files themselves, so a link or another spelling of the same path is caught too.
  // When OUT does not exist yet the call reports an error and gives false, and the run goes on.
  if (std::filesystem::equivalent(names[0], names[1], same_error)) {
    std::fprintf(stderr,
                 "vexlo thumbnail: %s: the output would be the input itself: it is left alone\n",
                 names[1].c_str());
    return kExitPartial;
  }

  // The viewer's shape, at the size asked for on its long side.
  const int width = size;
  // Integer division rounds down: 256 gives 256 * 704 / 960 = 187, and the smallest size, 16,
  // gives 11.
  const int height = std::max(1, size * kViewerHeight / kViewerWidth);
  const Canvas canvas = VectorCanvas(width, height);
  const Page page = PixelPage(width, height);
  const Budget budget;
  Report report;
  Input input;
  std::string error;
  OutputFile out;
  if (!input.Open(names[0], canvas, budget, &report)) {
    for (const std::string& m : report.messages)
      std::fprintf(stderr, "vexlo thumbnail: %s: %s\n", names[0].c_str(), m.c_str());
    return kExitPartial;
  }
  if (!out.Create(names[1], &error) ||
      !BeginVectors(Format::kPng, out.temporary(), canvas, page, Look{false}, &error)) {
    std::fprintf(stderr, "vexlo thumbnail: %s\n", error.c_str());
    return kExitPartial;
  }
  input.Fit(View::kStored);
  input.Draw(VectorLine, budget, &report);
  // Only vectors that survive clipping are counted, so zero means an empty picture even when the
  // drawing had vectors outside the view.
  if (VectorsShown() == 0 && input.kind() == Kind::kDrawing) {
    ClearVectors();
    input.Fit(View::kExtents);
    Report again;
    input.Draw(VectorLine, budget, &again);
  }
  // The image is written out by EndVectors, so it must come before Publish.
  if (!EndVectors(true, &error) || !out.Publish(true, &error)) {
    std::fprintf(stderr, "vexlo thumbnail: %s\n", error.c_str());
    return kExitPartial;
  }
  for (const std::string& m : report.messages)
    std::fprintf(stderr, "vexlo thumbnail: %s: %s\n", names[0].c_str(), m.c_str());
  // A partial picture is still published; only the exit code tells it apart.
  return report.Whole() ? kExitWhole : kExitPartial;
}

}  // namespace vexlo
