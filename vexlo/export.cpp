// vexlo export: drawings and slides to SVG, PDF or PNG files, one or a whole
// archive at once, with a report line for every file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/screenshot.h"
#include "vexlo/commands.h"
#include "vexlo/output_file.h"
#include "vexlo/page.h"
#include "vexlo/session.h"
#include "vexlo/vector_writer.h"
#include "vexlo/workers.h"
#include "vexloadi/devices/display.h"

namespace vexlo {

// Parses the command line into options, expands the inputs into pairs of input and output path,
// and gives each pair to a worker that draws it and returns one report line. Usage errors come
// back as strings, "" meaning none, and end the run before a job starts. Within a job the input is
// opened first, then the output's temporary file is made, the picture drawn, and the file
// published under its own name last. The line callbacks take no writer or screen handle: vectors
// and the framebuffer are state of the process, so one process draws one file at a time.
const char kExportHelp[] =
    "Usage: vexlo export [-f svg|pdf|png] [-o OUT | -d DIR] [--view stored|extents]\n"
    "                    [--size WxH] [--paper PAPER] [--scale 1:N --units U]\n"
    "                    [--mono | --colour] [-j N] [--force] FILE|DIR...\n"
    "\n"
    "Draws each drawing (DWG, releases 2.5 to 12) and slide (SLD) with the viewer's\n"
    "own code and writes it as an SVG or PDF file of vectors, or as a PNG picture.\n"
    "Folders are walked for *.dwg and *.sld files (any case), sub-folders included.\n"
    "Every file gives one JSON line on standard output: path, kind, version, status\n"
    "(whole, partial, failed, kept), entity records by type, skipped records,\n"
    "vectors, messages, time_ms and output.\n"
    "\n"
    "  -f FORMAT      svg, pdf or png; by default the extension of -o, else svg\n"
    "  -o OUT         the output file (one input file only)\n"
    "  -d DIR         the output folder (created when missing); a folder named as\n"
    "                 input gives its sub-folders under DIR. Without -o and -d each\n"
    "                 output is written beside its input. The name is the input's\n"
    "                 with the format's extension: \"bridge sheet A.dwg\" gives\n"
    "                 \"bridge sheet A.svg\"\n"
    "  --view VIEW    stored: the view the drawing was saved with, as the viewer\n"
    "                 opens it (the default); extents: fitted to what the drawing\n"
    "                 draws, for drawings whose stored view shows nothing\n"
    "  --size WxH     png: the picture in dots, from 320x176 to 4096x4080 (default\n"
    "                 960x704, the viewer's graphics area on its 1024 x 768 screen:\n"
    "                 the picture is the viewer's, dot for dot, without the menu bar\n"
    "                 and the cursor); svg without --paper: the picture in pixels\n"
    "                 (default 960x704)\n"
    "  --paper PAPER  svg and pdf: A4, A3, A2, A1, A0, letter, legal, tabloid\n"
    "                 (landscape; add -portrait, e.g. A4-portrait), or WxHin or WxHmm\n"
    "                 (e.g. 11x8.5in); the picture is fitted inside a 10 mm margin.\n"
    "                 pdf's default is A4\n"
    "  --scale 1:N    with --paper (or pdf): true scale, one drawing unit is 1/N of\n"
    "                 a --units on paper, about the middle of the view. Slides are\n"
    "                 pictures and are always fitted\n"
    "  --units U      mm, cm, m, in or ft: what one drawing unit is (with --scale)\n"
    "  --mono         black lines on white (the default for pdf)\n"
    "  --colour       the drawing's colours on black, as the viewer shows them (the\n"
    "                 default for svg and png)\n"
    "  -j N           N files at once, each in a process of its own (default: the\n"
    "                 processors of this machine)\n"
    "  --force        replace outputs that exist; without it they are kept and\n"
    "                 reported as kept, so that a run that stopped can be run again\n"
    "  --help         this text\n"
    "\n"
    "A file that draws for too long (2,000,000 records, 5,000,000 vectors or 30 s)\n"
    "is stopped and reported. Outputs are written to a temporary file beside them and\n"
    "renamed when complete, so a failed export never leaves a cut file.\n"
    "\n"
    "Exit codes: 0 every file was drawn whole (or kept), 1 some were drawn only in\n"
    "part or not at all, 2 a usage error.\n";

namespace {

namespace fs = std::filesystem;

// ParseOptions fills this and settles the open defaults at its end, so CollectJobs and ExportOne
// read it as final and take it const. An empty out_file or out_dir means the option was not given.
struct ExportOptions {
  Format format = Format::kSvg;
  bool format_given = false;
  std::string out_file;
  std::string out_dir;
  View view = View::kStored;
  int width = kViewerWidth;
  int height = kViewerHeight;
  // Width and height hold the defaults from the start, so only this flag tells a --size that was
  // typed from none.
  bool size_given = false;
  Paper paper;
  bool paper_given = false;
  double scale = 0.0;  // N of 1:N, 0 without --scale
  // Millimetres on paper for one drawing unit; 0 keeps the picture fitted.
  double mm_per_unit = 0.0;
  int mono = -1;  // -1: the format's default
  int jobs = 0;
  bool force = false;
  std::vector<std::string> inputs;
};

// The job's index in the vector is what the workers are given, so the list must stay unchanged
// once RunJobs has started.
struct ExportJob {
  std::string input;
  std::string output;
};

// Gives the name without its dot. ParseFormat compares against the same names, so what -f accepts
// and what outputs are called cannot drift apart.
const char* Extension(Format f) {
  switch (f) {
    case Format::kSvg:
      return "svg";
    case Format::kPdf:
      return "pdf";
    case Format::kPng:
      return "png";
  }
  return "svg";
}

// Compares without regard to case, so "PDF" and "pdf" are one format. On false, *f keeps its
// value.
bool ParseFormat(const std::string& text, Format* f) {
  for (Format k : {Format::kSvg, Format::kPdf, Format::kPng}) {
    if (strcasecmp(text.c_str(), Extension(k)) == 0) {
      *f = k;
      return true;
    }
  }
  return false;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative; hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks at the last extension alone: "A.DWG" passes, "A.dwg.bak" does not, and neither does a file
// named just ".dwg", which has no extension to std::filesystem.
bool IsDrawingOrSlideName(const fs::path& p) {
  const std::string e = Lower(p.extension().string());
  return e == ".dwg" || e == ".sld";
}

// What one drawing unit of a --units name is, in millimetres.
bool ParseUnits(const std::string& name, double* mm) {
  static constexpr struct {
    const char* name;
    double mm;
  } kUnits[] = {{"mm", 1.0},
                {"cm", 10.0},
                {"m", 1000.0},
                {"in", kMillimetresPerInch},
                {"ft", 12 * kMillimetresPerInch}};
  for (const auto& unit : kUnits) {
    // An exact comparison, unlike that of the formats: "MM" is refused.
    if (name == unit.name) {
      *mm = unit.mm;
      return true;
    }
  }
  return false;
}

// Parses the command line; an empty string, or the usage error.
std::string ParseOptions(int argc, char** argv, ExportOptions* o) {
  std::string units;
  double unit_mm = 0;
  std::string scale_text;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it again
    // as an input. False when the option came last. The value may itself begin with a dash.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    // Everything after "--" is an input, which is how a file whose name begins with a dash can be
    // given.
    if (a == "--") {
      for (++i; i < argc; ++i) o->inputs.push_back(argv[i]);
      break;
    } else if (a == "-f" || a == "--format") {
      if (!value(&v) || !ParseFormat(v, &o->format)) return "-f takes svg, pdf or png";
      o->format_given = true;
    } else if (a == "-o") {
      // An empty name is refused because the checks below read an empty out_file as no -o at all.
      if (!value(&o->out_file) || o->out_file.empty()) return "-o takes the output file";
    } else if (a == "-d") {
      if (!value(&o->out_dir) || o->out_dir.empty()) return "-d takes the output folder";
    } else if (a == "--view") {
      if (!value(&v) || (v != "stored" && v != "extents")) return "--view is stored or extents";
      o->view = v == "stored" ? View::kStored : View::kExtents;
    } else if (a == "--size") {
      if (!value(&v) || !ParseSize(v, &o->width, &o->height))
        return "--size takes WxH, e.g. 960x704";
      o->size_given = true;
    } else if (a == "--paper") {
      if (!value(&v) || !ParsePaper(v, &o->paper))
        return "--paper takes A4, A3, letter (and the others --help lists), or WxHin or WxHmm";
      o->paper_given = true;
    } else if (a == "--scale") {
      // The text is kept beside the number, since the checks below use its being empty to tell
      // that --scale was not given.
      if (!value(&scale_text) || !ParseScale(scale_text, &o->scale))
        return "--scale takes 1:N, e.g. 1:100";
    } else if (a == "--units") {
      if (!value(&units) || !ParseUnits(units, &unit_mm)) return "--units is mm, cm, m, in or ft";
    } else if (a == "--mono") {
      o->mono = 1;
    } else if (a == "--colour" || a == "--color") {
      o->mono = 0;
    } else if (a == "-j" || a == "--jobs") {
      // At most four characters, all digits, keep atoi within 1 to 9999. Zero is refused here
      // because o->jobs == 0 stands for "not given" further down.
      if (!value(&v) || v.empty() || v.size() > 4 ||
          v.find_first_not_of("0123456789") != std::string::npos || std::atoi(v.c_str()) < 1)
        return "-j takes a number of files at once, 1 or more";
      o->jobs = std::atoi(v.c_str());
    } else if (a == "--force") {
      // A lone "-" is too short for the next test and so becomes an input.
      o->force = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return "there is no option " + a;
    } else {
      o->inputs.push_back(a);
    }
  }
  if (o->inputs.empty()) return "name at least one drawing, slide or folder";
  if (!o->out_file.empty() && !o->out_dir.empty()) return "-o and -d do not go together";
  // The format has to be settled here, before the checks below that depend on it. "-o plan.PDF"
  // gives ".PDF", less its dot "PDF", so a pdf. The min keeps substr in range when there is no
  // extension: substr(1) of an empty string would throw.
  if (!o->format_given && !o->out_file.empty() &&
      !ParseFormat(
          fs::path(o->out_file)
              .extension()
              .string()
              .substr(std::min<size_t>(1, fs::path(o->out_file).extension().string().size())),
          &o->format))
    return "-o names no svg, pdf or png file: say which with -f";
  if (o->format == Format::kPng && (o->paper_given || !scale_text.empty()))
    return "a png has no paper: --paper and --scale are for svg and pdf";
  if (o->format == Format::kPdf && o->size_given)
    return "a pdf is made for paper: say its size with --paper";
  if (o->paper_given && o->size_given) return "--size and --paper do not go together";
  if (!scale_text.empty() && units.empty()) return "--scale needs --units (mm, cm, m, in or ft)";
  if (scale_text.empty() && !units.empty()) return "--units goes with --scale";
  if (o->format == Format::kPng &&
      (o->width < 320 || o->width > 4096 || o->height < 176 || o->height > 4080))
    return "a png is from 320x176 to 4096x4080 dots";
  if (o->format == Format::kSvg && (o->width > 100000 || o->height > 100000))
    return "--size is at most 100000x100000";
  // Setting paper_given as well sends ExportOne down its paper branch, so a pdf never gets a page
  // measured in pixels.
  if (o->format == Format::kPdf && !o->paper_given) {
    ParsePaper("A4", &o->paper);
    o->paper_given = true;
  }
  if (o->format == Format::kSvg && !scale_text.empty() && !o->paper_given)
    return "--scale needs --paper for an svg";
  // For example 1:100 with metres gives 1000 / 100 = 10 mm on paper for each drawing unit.
  if (!scale_text.empty()) o->mm_per_unit = unit_mm / o->scale;
  // From here on mono is 0 or 1, which the tests for == 1 in ExportOne rely on.
  if (o->mono < 0) o->mono = o->format == Format::kPdf ? 1 : 0;
  if (o->jobs == 0) o->jobs = ProcessorCount();
  return "";
}

// The inputs as files with their outputs; the usage error, or "".
std::string CollectJobs(const ExportOptions& o, std::vector<ExportJob>* jobs,
                        std::vector<std::string>* missing) {
  const std::string ext = std::string(".") + Extension(o.format);
  // Only the last extension is replaced: "bridge.v2.dwg" becomes "bridge.v2.svg".
  auto beside = [&](const fs::path& input, const fs::path& folder) {
    fs::path name = input.filename();
    name.replace_extension(ext);
    return (folder / name).string();
  };
  for (const std::string& in : o.inputs) {
    std::error_code ec;
    const fs::path p(in);
    // A path that does not exist is no directory either, so it goes on as a file and gets a report
    // line of its own when it cannot be opened.
    if (fs::is_directory(p, ec)) {
      if (!o.out_file.empty()) return "-o names one file: a folder needs -d";
      std::vector<fs::path> found;
      fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec);
      // An error while walking ends the loop, but the files found up to then are still exported;
      // the folder goes to `missing`, which makes the exit code partial. The separate `fe` keeps
      // one file that cannot be examined from ending the walk.
      for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe) && IsDrawingOrSlideName(it->path()))
          found.push_back(it->path());
      }
      if (ec) missing->push_back(in + ": " + ec.message());
      // Directory order is unspecified; sorting makes the job order, and with it the choice of
      // which clashing output is renamed, the same from run to run.
      std::sort(found.begin(), found.end());
      for (const fs::path& f : found) {
        // For input "plans" the file "plans/north/A.dwg" gives "north", so with -d out it is
        // written to "out/north". A file directly in the folder gives an empty path and lands in
        // "out" itself.
        const fs::path relative = f.lexically_relative(p).parent_path();
        const fs::path folder =
            o.out_dir.empty() ? f.parent_path() : fs::path(o.out_dir) / relative;
        jobs->push_back(ExportJob{f.string(), beside(f, folder)});
      }
      continue;
    }
    // A file named directly is taken whatever its extension; the name test applies only to files
    // found in folders.
    if (!o.out_file.empty()) {
      jobs->push_back(ExportJob{in, o.out_file});
      continue;
    }
    // A bare "A.dwg" has an empty parent path, which gives "A.svg" in the current folder.
    const fs::path folder = o.out_dir.empty() ? p.parent_path() : fs::path(o.out_dir);
    jobs->push_back(ExportJob{in, beside(p, folder)});
  }
  if (!o.out_file.empty() && jobs->size() > 1) return "-o names one file: name one input";
  // Two inputs that would give one output ("A.DWG" and "A.sld"): the later
  // keeps its own extension in the name.
  std::map<std::string, int> taken;
  for (ExportJob& j : *jobs) {
    if (taken[j.output]++ == 0) continue;
    fs::path out(j.output);
    // "A.svg" from "A.sld" becomes "A.sld.svg".
    out.replace_extension(fs::path(j.input).extension().string() + ext);
    j.output = out.string();
    // The new name is counted too, so a later job whose own output is that name is renamed in its
    // turn.
    ++taken[j.output];
  }
  return "";
}

// The PNG of the viewer's picture: the graphics area of the framebuffer,
// below the menu bar row.
bool WriteFramebufferPng(const std::string& path, const Canvas& canvas, bool mono,
                         std::string* error) {
  const pc::GraphicsSurface& screen = pc::TheMachine().graphics;
  // The canvas is the bottom part of the screen, so the rows above it are what is left out.
  const int top = screen.height - canvas.height;
  // A negative top would put the row pointer below before the start of the pixels.
  if (screen.pixels == nullptr || top < 0 || screen.width != canvas.width) {
    *error = "the display has no picture of that size";
    return false;
  }
  uint32_t palette[256];
  // In mono, index 0, the background, turns white and every other index black, whatever colour the
  // screen gave it.
  for (int i = 0; i < 256; ++i) palette[i] = mono ? (i == 0 ? 0xFFFFFFu : 0u) : screen.palette[i];
  // A copy of the description, not of the pixels: moving its start, height and palette leaves the
  // machine's own surface as it was. The palette is a local array, so the copy must not outlive
  // this call.
  pc::GraphicsSurface picture = screen;
  picture.pixels = screen.pixels + size_t(top) * size_t(screen.width);
  picture.height = canvas.height;
  picture.palette = palette;
  return pc::WritePng(path, picture, error);
}

// Every way out goes through finish(), so each file gives one report line with its time. Failures
// are told in the report, and its output path is cleared wherever no file stands behind it.
JobResult ExportOne(const ExportOptions& o, const ExportJob& job) {
  Report report;
  report.path = job.input;
  report.output = job.output;
  const auto start = std::chrono::steady_clock::now();
  // The time of the whole file, its writing included.
  auto finish = [&report, start]() {
    report.time_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The second value is the job's success: a kept output counts like a whole drawing, so running
    // a finished export again still succeeds.
    return JobResult{report.Json(), report.Whole() || report.kept};
  };
  std::error_code ec;
  // Compares the files themselves, so another spelling of the path or a link to the input is
  // caught too, even with --force. An output that does not exist yet gives false with ec set, and
  // the export goes on.
  if (fs::equivalent(job.input, job.output, ec)) {
    report.failed = report.unwritten = true;
    report.output.clear();
    report.messages.push_back("the output would be the input itself: it is left alone");
    return finish();
  }
  // Tested before anything is opened, so running a stopped export again costs little for the files
  // already done.
  if (!o.force && fs::exists(job.output, ec)) {
    report.kept = true;
    report.messages.push_back("the output is there already (--force replaces it)");
    return finish();
  }
  const Budget budget;
  Canvas canvas;
  Page page;
  const bool vectors = o.format != Format::kPng;
  if (!vectors) {
    canvas = Canvas{o.width, o.height, true};
  } else if (o.paper_given) {
    page = PaperPage(o.paper);
    canvas = VectorCanvas(page.picture_width, page.picture_height);
  } else {
    page = PixelPage(o.width, o.height);
    canvas = VectorCanvas(o.width, o.height);
  }
  Input input;
  // Comes before the output is created, so an input that cannot be opened leaves no temporary
  // file.
  if (!input.Open(job.input, canvas, budget, &report)) {
    report.output.clear();
    return finish();
  }
  OutputFile out;
  std::string error;
  if (!out.Create(job.output, &error)) {
    report.messages.push_back(error);
    report.failed = report.unwritten = true;
    report.output.clear();
    return finish();
  }
  input.Fit(o.view);
  // At 10 mm a unit, an A4 sheet 297 mm wide less two margins of 10 mm has 277 mm for the picture,
  // which is 27.7 units across.
  if (o.mm_per_unit > 0.0) {
    if (input.kind() == Kind::kDrawing)
      SetTrueScale(canvas, o.paper.width_mm - 2 * kPaperMarginMm, o.mm_per_unit);
    else
      report.messages.push_back("a slide is a picture: fitted to the paper, not scaled");
  }
  bool written = false;
  if (vectors) {
    // Nothing is drawn when the writer could not begin, and `error` then holds the reason for the
    // report below.
    written = BeginVectors(o.format, out.temporary(), canvas, page, Look{o.mono == 1}, &error);
    if (written) {
      input.Draw(VectorLine, budget, &report);
      written = EndVectors(true, &error);
    }
  } else {
    // Draws into the machine's framebuffer, which WriteFramebufferPng then reads, so the two must
    // stay in this order.
    input.Draw(vexloadi::DrawLine, budget, &report);
    written = WriteFramebufferPng(out.temporary(), canvas, o.mono == 1, &error);
  }
  // The force flag is given again because the output may have appeared since the test above, for
  // instance from another run.
  if (written) written = out.Publish(o.force, &error);
  if (!written) {
    report.messages.push_back(error);
    report.failed = report.unwritten = true;
    report.output.clear();
    // The file that was found in the way stays, so the job is reported as kept, with its path put
    // back.
    if (out.existed()) {
      report.kept = true;
      report.output = job.output;
    }
  }
  return finish();
}

}  // namespace

// Only a usage error stops the run as a whole; a file that fails costs the exit code, not the
// files after it.
int RunExport(int argc, char** argv) {
  ExportOptions o;
  const std::string problem = ParseOptions(argc, argv, &o);
  if (!problem.empty()) return UsageError("export", problem.c_str());
  std::vector<ExportJob> jobs;
  std::vector<std::string> unreadable;
  const std::string collect = CollectJobs(o, &jobs, &unreadable);
  if (!collect.empty()) return UsageError("export", collect.c_str());
  // A folder that could not be walked to its end has no job and so no JSON line; it is told on
  // standard error instead.
  for (const std::string& u : unreadable) std::fprintf(stderr, "vexlo export: %s\n", u.c_str());
  Jobs run;
  run.count = int(jobs.size());
  run.workers = o.jobs;
  // A limit on the whole job, above the drawing budget, which Open and Draw are given themselves:
  // with a budget of 30 s it is 70 s.
  run.seconds_per_file = Budget{}.seconds * 2 + 10;
  run.run = [&](int i) { return ExportOne(o, jobs[size_t(i)]); };
  // Makes the report a lost worker could not give. Its process id goes to RemoveTemporary together
  // with the output path, so that the half-written file of that worker is the one removed.
  run.lost = [&](int i, pid_t worker, const std::string& why) {
    Report r;
    r.path = jobs[size_t(i)].input;
    r.failed = true;
    r.messages.push_back(why);
    RemoveTemporary(jobs[size_t(i)].output, worker);
    return JobResult{r.Json(), false};
  };
  const bool whole = RunJobs(run);
  return whole && unreadable.empty() ? kExitWhole : kExitPartial;
}

}  // namespace vexlo
