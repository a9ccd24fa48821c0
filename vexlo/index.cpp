// vexlo index: the catalogue of the drawings and slides below some folders,
// brought up to date. The folders are walked and compared with what the
// catalogue knows by size and modification time; only new and changed files
// are read, each by a worker process with a machine of its own (one bad file
// costs that worker, never the run), and the results are written by this
// process alone, many files a transaction.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
#include "vexlo/catalogue.h"
#include "vexlo/commands.h"
#include "vexlo/session.h"
#include "vexlo/workers.h"
#include "vexloadi/drawing/drawing.h"
#include "vexloadi/drawing/entity_walk.h"
#include "vexloadi/drawing/frames.h"
#include "vexloadi/drawing/text.h"
#include "vexloadi/viewer/slide.h"

namespace vexlo {

const char kIndexHelp[] =
    "Usage: vexlo index [--db FILE] [-j N] FOLDER...\n"
    "\n"
    "Builds the catalogue of the drawings (.dwg) and slides (.sld) below the folders,\n"
    "or brings it up to date: files whose size and time are unchanged are not read\n"
    "again, changed and new files are read, files that are gone are forgotten. For\n"
    "each file the catalogue keeps its kind, version, extents, stored view, entity\n"
    "counts, layers, blocks and the blocks each inserts, and every text (texts,\n"
    "attributes with their tags, attribute defaults, dimension texts, block names)\n"
    "with its layer, for vexlo search. A file that cannot be read is kept with its\n"
    "message and said on standard error. Several runs, and searches, may use one\n"
    "catalogue at once; a run stopped half-way keeps what it wrote.\n"
    "\n"
    "  --db FILE   the catalogue (default ~/.local/share/vexlo/catalogue.sqlite,\n"
    "              or under $XDG_DATA_HOME)\n"
    "  -j N        read N files at once (default: the number of processors)\n"
    "  --help      this text\n"
    "\n"
    "Exit codes: 0 every file read was read whole, 1 some could be read only in\n"
    "part or not at all, 2 a usage error or a catalogue that cannot be written.\n";

namespace {

using Clock = std::chrono::steady_clock;

// A worker that has not answered for this long past the file's own budget
// is stuck, and is ended from outside.
constexpr double kWorkerGraceSeconds = 30.0;
// Results are written in transactions of this many files, or each second.
constexpr size_t kBatchFiles = 500;

bool IsCatalogued(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dwg" || ext == ".sld";
}

FileStamp StampOf(const struct stat& info) {
  return FileStamp{int64_t(info.st_size),
                   int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// The drawings and slides below `root` (or `root` itself), in byte order.
void WalkFolder(const std::string& root, std::vector<std::pair<std::string, FileStamp>>* found) {
  namespace fs = std::filesystem;
  struct stat info = {};
  if (stat(root.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    found->emplace_back(root, StampOf(info));
    return;
  }
  std::error_code error;
  // Links to folders are not followed: a tree scan always ends.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (!IsCatalogued(path)) continue;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found->emplace_back(path.string(), StampOf(info));
  }
  if (error) std::fprintf(stderr, "vexlo index: %s: %s\n", root.c_str(), error.message().c_str());
  std::sort(found->begin(), found->end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

// ---- Reading one file (in a worker) ------------------------------------

// The font's codes as Unicode: ASCII, the three signs of the CAD font at
// 127 to 129, and the letters above as the font draws them (code page 437,
// with the Danish letters the font has in place of the cent and yen signs).
char32_t FontCharacter(int code) {
  if (code == 127) return U'\u00B0';
  if (code == 128) return U'\u00B1';
  if (code == 129) return U'\u2300';
  if (code == 155) return U'\u00F8';
  if (code == 157) return U'\u00D8';
  if (code < 32 || code > 255) return U' ';
  if (code < 127) return char32_t(code);
  return pc::Cp437ToUnicode(uint8_t(code));
}

// A string of the drawing as the text drawing reads it (its %% codes), in
// UTF-8 with its blanks at the ends taken off. A character the font reads
// alone keeps its code even where the font has no glyph for it.
std::string TextAsUnicode(const char* string) {
  std::string out;
  const size_t length = std::strlen(string);
  for (size_t p = 0; p < length; ++p) {
    const size_t first = p;
    const int glyph = vexloadi::TextGlyphAt(string, length, p);
    const int code = p == first ? uint8_t(string[first]) : glyph + 32;
    AppendUtf8(FontCharacter(code), &out);
  }
  const size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

std::string LayerName(int16_t layer) {
  using vexloadi::Drawing;
  if (layer < 0 || layer >= Drawing.layer_table_size || Drawing.layers == nullptr) return "";
  return Drawing.layers[layer].name;
}

std::string BlockName(int16_t block) {
  using vexloadi::Drawing;
  if (block < 0 || block >= Drawing.block_table_size || Drawing.blocks == nullptr) return "";
  return Drawing.blocks[block].name;
}

// What the walk reads, taken into the entry being made. Each level's own
// records only: a block's entities are taken from its definition once, not
// from every insert of it.
struct Collecting {
  CatalogueEntry* entry = nullptr;
  std::string block;  // the definition being walked ("" for the drawing's own entities)
  bool dimension_block = false;
};

// A part of the machine whose walk it collects from.
Collecting& Collected() {
  return pc::TheMachine().Part<Collecting>();
}

void TakeRecord(const vexloadi::SeenRecord& r) {
  using vexloadi::EntityType;
  const Collecting& collecting = Collected();
  if (collecting.entry == nullptr || vexloadi::Walk.nesting != 1) return;
  CatalogueEntry& e = *collecting.entry;
  if (r.type == EntityType::kInsert) {
    const std::string name = BlockName(r.block);
    if (!name.empty() && name[0] != '*') ++e.inserts[{collecting.block, name}];
    return;
  }
  if (r.string == nullptr) return;
  CatalogueText t;
  t.text = TextAsUnicode(r.string);
  // A dimension's own text "<>" stands for the measurement, which its
  // block holds.
  if (t.text.empty() || (r.type == EntityType::kDimension && t.text == "<>")) return;
  t.kind = r.type == EntityType::kAttribute                                 ? "attribute"
           : r.type == EntityType::kAttributeDefinition                     ? "attdef"
           : r.type == EntityType::kDimension || collecting.dimension_block ? "dimension"
                                                                            : "text";
  if (r.tag != nullptr) t.tag = TextAsUnicode(r.tag);
  t.layer = LayerName(r.layer);
  t.block = collecting.block;
  e.texts.push_back(std::move(t));
}

void NoVector(int32_t, int32_t, int32_t, int32_t, int16_t) {}

void TakeDrawingTables(CatalogueEntry* e) {
  using vexloadi::Drawing;
  const vexloadi::DrawingHeader& h = Drawing.header;
  e->has_view = true;
  const double extents[6] = {h.extents_min.x, h.extents_min.y, h.extents_min.z,
                             h.extents_max.x, h.extents_max.y, h.extents_max.z};
  const double view[7] = {h.stored_centre_x,   h.stored_centre_y,    h.stored_height,
                          h.stored_aspect,     h.stored_direction.x, h.stored_direction.y,
                          h.stored_direction.z};
  std::copy(std::begin(extents), std::end(extents), e->extents);
  std::copy(std::begin(view), std::end(view), e->view);
  for (int i = 0; i < Drawing.layer_table_size && Drawing.layers != nullptr; ++i) {
    const vexloadi::LayerEntry& l = Drawing.layers[i];
    if (l.name[0] == '*' || l.name[0] == '\0') continue;
    e->layers.push_back(CatalogueLayer{l.name, int(l.colour), l.on != 0, (l.flags & 0x01) != 0});
  }
  for (int i = 0; i < Drawing.block_table_size && Drawing.blocks != nullptr; ++i) {
    const vexloadi::BlockEntry& b = Drawing.blocks[i];
    if (b.name[0] == '*' || b.name[0] == '\0') continue;
    e->blocks.push_back(b.name);
    e->texts.push_back(CatalogueText{"block", b.name, "", "", ""});
  }
}

// Every block definition walked once on its own, for the texts and inserts
// it holds (those of blocks never inserted too), within what is left of the
// file's budget.
void WalkBlockDefinitions(const Budget& budget, uint64_t records_at_start, Report* report) {
  using namespace vexloadi;
  const LineOutputRoutine saved = Display.LineOutput;
  Display.LineOutput = NoVector;
  Collecting& collecting = Collected();
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(budget.seconds));
  for (int i = 0; i < Drawing.block_table_size && Drawing.blocks != nullptr; ++i) {
    if (Walk.records_walked - records_at_start > budget.records || Clock::now() > deadline) {
      report->messages.push_back("stopped: its blocks needed more than its budget");
      report->stopped = true;
      break;
    }
    collecting.block = Drawing.blocks[i].name;
    collecting.dimension_block = collecting.block.rfind("*D", 0) == 0;
    FreeInsertFrames();
    ResetInsertFrames();
    Walk.nesting = 0;
    WalkEntities(Drawing.blocks[i].entity_start, WalkMode::kBlockDefinition, 0, 0);
  }
  collecting.block.clear();
  collecting.dimension_block = false;
  Display.LineOutput = saved;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += (s.empty() ? "" : "\n") + line;
  return s;
}

CatalogueEntry ReadEntry(const std::string& path, FileStamp stamp) {
  CatalogueEntry e;
  e.path = path;
  e.stamp = stamp;
  Report report;
  Input input;
  const Canvas canvas;
  const Budget budget;
  const uint64_t records_at_start = vexloadi::Walk.records_walked;
  if (input.Open(path, canvas, budget, &report)) {
    Collected() = Collecting{&e, {}, false};
    vexloadi::Walk.RecordSeen = TakeRecord;
    if (input.kind() == Kind::kDrawing) TakeDrawingTables(&e);
    input.Draw(NoVector, budget, &report);
    if (input.kind() == Kind::kDrawing && !report.stopped)
      WalkBlockDefinitions(budget, records_at_start, &report);
    vexloadi::Walk.RecordSeen = nullptr;
    Collected() = Collecting{};
    e.entities = report.entities;
  }
  e.kind = report.kind == Kind::kNone ? "unknown" : KindName(report.kind);
  e.version = report.version;
  e.status = report.Whole() ? "whole" : report.opened ? "partial" : "unread";
  e.message = JoinLines(report.messages);
  return e;
}

// A result travels from a worker as one line: the entry's bytes with
// backslash and line break escaped.
std::string AsLine(const std::string& bytes) {
  std::string line;
  line.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\\')
      line += "\\\\";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return line;
}

std::string FromLine(const std::string& line) {
  std::string bytes;
  bytes.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      bytes += line[++i] == 'n' ? '\n' : line[i];
    } else {
      bytes += line[i];
    }
  }
  return bytes;
}

// ---- The run ------------------------------------------------------------

struct Tally {
  uint64_t read = 0, partial = 0, unread = 0, unchanged = 0, removed = 0;
};

class Writer {
 public:
  Writer(Catalogue* catalogue) : catalogue_(catalogue) {}
  bool Add(CatalogueEntry entry) {
    batch_.push_back(std::move(entry));
    if (batch_.size() >= kBatchFiles || Clock::now() - last_ > std::chrono::seconds(1))
      return Flush();
    return true;
  }
  bool Flush() {
    last_ = Clock::now();
    if (batch_.empty()) return true;
    std::string error;
    bool ok = catalogue_->Begin(&error);
    for (const CatalogueEntry& e : batch_) ok = ok && catalogue_->Store(e, &error);
    ok = ok && catalogue_->Commit(&error);
    if (!ok) {
      std::string ignored;
      catalogue_->Rollback(&ignored);
      std::fprintf(stderr, "vexlo index: cannot write the catalogue: %s\n", error.c_str());
    }
    batch_.clear();
    return ok;
  }

 private:
  Catalogue* catalogue_;
  std::vector<CatalogueEntry> batch_;
  Clock::time_point last_ = Clock::now();
};

void Count(const CatalogueEntry& e, Tally* tally) {
  if (e.status == "whole") {
    ++tally->read;
    return;
  }
  ++(e.status == "partial" ? tally->partial : tally->unread);
  std::string first_line = e.message.substr(0, e.message.find('\n'));
  std::fprintf(stderr, "vexlo index: %s: %s%s\n", e.path.c_str(),
               e.status == "partial" ? "read in part: " : "not read: ",
               first_line.empty() ? "no reason given" : first_line.c_str());
}

// Reads the files with `jobs` workers and writes what they find. False when
// the catalogue could not be written.
bool ReadFiles(const std::vector<std::pair<std::string, FileStamp>>& files, int jobs,
               Catalogue* catalogue, Tally* tally) {
  Writer writer(catalogue);
  bool written = true;
  auto take = [&](CatalogueEntry e) {
    Count(e, tally);
    written = writer.Add(std::move(e)) && written;
  };
  Jobs work;
  work.count = int(files.size());
  work.workers = jobs;
  work.seconds_per_file = Budget{}.seconds + kWorkerGraceSeconds;
  work.run = [&](int index) {
    const CatalogueEntry e = ReadEntry(files[size_t(index)].first, files[size_t(index)].second);
    return JobResult{AsLine(EncodeEntry(e)), e.status == "whole"};
  };
  // The file a worker ended on is kept with how it ended, and a stamp no
  // file has, so that the next run tries it again.
  work.lost = [&](int index, pid_t, const std::string& why) {
    CatalogueEntry e;
    e.path = files[size_t(index)].first;
    e.stamp = FileStamp{-1, -1};
    e.kind = "unknown";
    e.status = "unread";
    e.message = why;
    return JobResult{AsLine(EncodeEntry(e)), false};
  };
  work.take = [&](int index, const JobResult& result) {
    CatalogueEntry e;
    if (DecodeEntry(FromLine(result.line), &e)) {
      take(std::move(e));
      return;
    }
    e = CatalogueEntry{};
    e.path = files[size_t(index)].first;
    e.stamp = files[size_t(index)].second;
    e.kind = "unknown";
    e.status = "unread";
    e.message = "its reader's answer was broken";
    take(std::move(e));
  };
  RunJobs(work);
  return writer.Flush() && written;
}

std::string Absolute(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::string();
  std::string s = real;
  std::free(real);
  return s;
}

}  // namespace

int RunIndex(int argc, char** argv) {
  std::string db_path;
  long jobs = ProcessorCount();
  std::vector<std::string> folders;
  bool options_end = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg == "--db") {
      if (i + 1 >= argc) return UsageError("index", "--db needs the catalogue's file");
      db_path = argv[++i];
    } else if (!options_end && (arg == "-j" || (arg.rfind("-j", 0) == 0 && arg.size() > 2))) {
      const char* value = arg.size() > 2 ? arg.c_str() + 2 : (i + 1 < argc ? argv[++i] : "");
      char* end = nullptr;
      jobs = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || jobs < 1 || jobs > 1024)
        return UsageError("index", "-j needs a number of files at once, 1 to 1024");
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return UsageError("index", ("there is no option " + arg).c_str());
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.empty()) return UsageError("index", "name at least one folder");
  if (db_path.empty()) db_path = DefaultCataloguePath();
  if (jobs < 1) jobs = 1;

  Catalogue catalogue;
  std::string error;
  if (!catalogue.Open(db_path, true, &error)) {
    std::fprintf(stderr, "vexlo index: %s\n", error.c_str());
    return kExitUsage;
  }
  const auto start = Clock::now();
  Tally tally;
  bool missing = false;
  std::vector<std::pair<std::string, FileStamp>> to_read;
  std::vector<std::string> to_remove;
  for (const std::string& folder : folders) {
    const std::string root = Absolute(folder);
    if (root.empty()) {
      std::fprintf(stderr, "vexlo index: %s: %s\n", folder.c_str(), std::strerror(errno));
      missing = true;
      continue;
    }
    std::vector<std::pair<std::string, FileStamp>> found, known;
    WalkFolder(root, &found);
    if (!catalogue.FilesBelow(root, &known, &error)) {
      std::fprintf(stderr, "vexlo index: cannot read the catalogue: %s\n", error.c_str());
      return kExitUsage;
    }
    // Both lists are in byte order: one pass finds what is new, changed
    // and gone.
    size_t k = 0;
    for (const auto& [path, stamp] : found) {
      while (k < known.size() && known[k].first < path) to_remove.push_back(known[k++].first);
      if (k < known.size() && known[k].first == path) {
        const FileStamp& was = known[k++].second;
        if (was.size == stamp.size && was.mtime_ns == stamp.mtime_ns) {
          ++tally.unchanged;
          continue;
        }
      }
      to_read.emplace_back(path, stamp);
    }
    while (k < known.size()) to_remove.push_back(known[k++].first);
  }
  std::sort(to_read.begin(), to_read.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  to_read.erase(std::unique(to_read.begin(), to_read.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                to_read.end());
  if (!to_remove.empty()) {
    bool ok = catalogue.Begin(&error);
    for (const std::string& path : to_remove) ok = ok && catalogue.Remove(path, &error);
    ok = ok && catalogue.Commit(&error);
    if (!ok) {
      std::fprintf(stderr, "vexlo index: cannot write the catalogue: %s\n", error.c_str());
      return kExitUsage;
    }
    tally.removed = to_remove.size();
  }
  const bool written = to_read.empty() || ReadFiles(to_read, int(jobs), &catalogue, &tally);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "vexlo index: %llu read (%llu in part, %llu not read), %llu unchanged, %llu removed, "
      "in %.2f s; catalogue %s\n",
      static_cast<unsigned long long>(tally.read + tally.partial + tally.unread),
      static_cast<unsigned long long>(tally.partial), static_cast<unsigned long long>(tally.unread),
      static_cast<unsigned long long>(tally.unchanged),
      static_cast<unsigned long long>(tally.removed), seconds, db_path.c_str());
  if (!written) return kExitUsage;
  return (missing || tally.partial > 0 || tally.unread > 0) ? kExitPartial : kExitWhole;
}

}  // namespace vexlo
