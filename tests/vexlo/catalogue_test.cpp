// vexlo index and vexlo search run as a user runs them, with the catalogue
// read back directly where a test checks what it holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/archive_drawing.h"
#include "tools/lib/dwg_writer.h"

namespace {

namespace fs = std::filesystem;
using vexlo_test::RunOptions;
using vexlo_test::RunProgram;
using vexlo_test::RunResult;
using vexlo_test::TempDir;
using vexlo_tools::DwgWriter;

// Drawings are written into a temporary folder, indexed by a real vexlo process into an SQLite
// catalogue, and the result is judged by exit code, printed text and the rows in the database. An
// Archive ties one folder to one catalogue: Index has to run before Search or Query has anything
// to find. Most checks start a program and wait for it, while the kill and concurrency tests start
// processes without waiting, so that they can signal them or search beside them. The equality of
// files.text_count with the number of a file's rows in texts is the invariant that the later tests
// use to show that no file is stored half.
const std::string kVexlo = std::string(VEXLO_BIN_DIR) + "/vexlo";

// An ofstream does not make folders, so the parents are created first. An existing file is
// truncated, which lets the random-changes test put another drawing under a name already in use.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Rows of a query on the catalogue, each row's columns joined by '|'; a
// query that fails is a failure of the test unless `may_fail`.
std::vector<std::string> Rows(const std::string& db_path, const std::string& sql,
                              bool may_fail = false) {
  // The read-only open never creates a database, so a missing catalogue shows up as a failure and
  // not as an empty file left behind.
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db_path;
    // SQLite usually hands back a handle even when the open fails, and it has to be closed;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
  }
  // Some tests read while an index run is writing, so a locked database is waited for, up to 10
  // seconds, before it counts as an error.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    // Only a statement that cannot be prepared is excused by may_fail, such as one on a table that
    // does not exist yet. A catalogue that cannot be opened fails the test either way.
    if (!may_fail) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      // A NULL column gives a null pointer and is written as nothing, so expected rows do not tell
      // NULL from an empty string. The text is copied because SQLite's pointer lasts only until
      // the next step.
      const unsigned char* t = sqlite3_column_text(s, c);
      row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

bool Has(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// A folder of drawings and a catalogue of its own.
struct Archive {
  // The catalogue lies in a folder of its own, outside the one being indexed. The order of
  // declaration matters: db is initialised from data, which therefore has to come first.
  TempDir dir, data;
  std::string db = data.File("catalogue.sqlite");
  RunResult Index(std::vector<std::string> args = {}) const {
    // After this insert the list has three entries exactly when the caller gave none, and only
    // then is the archive's own folder added. A caller who passes options has to name the folder
    // too, as in {"-j", "3", a.dir.path()}.
    args.insert(args.begin(), {"index", "--db", db});
    if (args.size() == 3) args.push_back(dir.path());
    return RunProgram("vexlo", args, Options());
  }
  RunResult Search(const std::string& query, std::vector<std::string> args = {}) const {
    args.insert(args.begin(), {"search", "--db", db});
    args.push_back(query);
    return RunProgram("vexlo", args, Options());
  }
  RunOptions Options() const {
    // HOME points into the temporary data folder and XDG_DATA_HOME is blank, so a program that
    // goes by these does not reach the data of the user running the tests.
    RunOptions o;
    o.env["HOME"] = data.path();
    o.env["XDG_DATA_HOME"] = "";
    return o;
  }
  std::string Path(const std::string& name) const {
    // Only the folder is resolved, so it has to exist while the named file need not. Resolving it
    // matters where the temporary folder is reached through a symbolic link, since the tests
    // compare these strings exactly with the paths in the catalogue and in the output.
    return fs::canonical(dir.path()).string() + "/" + name;
  }
  std::vector<std::string> Query(const std::string& sql) const { return Rows(db, sql); }
  // The archive's first `count` drawings, in their folders.
  void AddDrawings(int count) const {
    for (int n = 0; n < count; ++n)
      WriteBytes(dir.File(vexlo_tools::ArchivePath(uint64_t(n))),
                 vexlo_tools::BuildArchiveDrawing(uint64_t(n)));
  }
};

// The environment of this process, for a program started beside it.
std::vector<std::string> ThisEnvironment() {
  std::vector<std::string> env;
  // The environ array ends with a null pointer; each entry is a whole NAME=value string.
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  return env;
}

// A drawing with what a catalogue must find: layers off and frozen, the
// %% codes, an attribute and its definition's default, a dimension's own
// text and the text of its block, nested blocks and a block never inserted.
std::vector<uint8_t> CatalogueDrawing() {
  DwgWriter w("AC1009");
  const int16_t walls = w.AddLayer("WALLS", 1);
  // A negative colour number marks a layer that is off. The colour itself is the absolute value,
  // so -3 is expected back as colour 3 with is_on 0.
  const int16_t off = w.AddLayer("SKETCH", -3);
  const int16_t ice = w.AddLayer("ICE", 5, 0x01);
  // Blocks are defined before they are used, because Insert and Dimension take the index that
  // BeginBlock returned: WINDOW before DOOR, and both before the inserts in the drawing itself.
  const int window = w.BeginBlock("WINDOW", {0, 0});
  w.Text({0, 0}, 1.0, "CASEMENT");
  w.EndBlock();
  const int door = w.BeginBlock("DOOR", {0, 0});
  w.Line({0, 0}, {1, 0});
  w.Insert(window, {2, 0});
  // 900 is the definition's default. The first DOOR insert below carries its own value 826 and the
  // second carries no attribute, so the two numbers show which record a catalogue row came from.
  w.AttributeDefinition({0, 1}, 0.5, "900", "Width?", "SIZE");
  w.EndBlock();
  w.BeginBlock("SPARE", {0, 0});
  w.Text({0, 0}, 1.0, "UNUSED SPARE PART");
  w.EndBlock();
  // The dimension's block says 2400 while the dimension's own text is CLEAR 2400, so both can be
  // told apart among the texts.
  const int dim = w.BeginBlock("*D1", {0, 0}, {}, {.table_flags = 0x01});
  w.Line({0, 0}, {24, 0}, {.colour = 0});
  w.Text({10, 1}, 2.5, "2400", {.colour = 0});
  w.EndBlock();
  // The codes stand for the degree, diameter and plus-minus signs and, for %%%, a single percent
  // sign. The catalogue should hold the converted characters, not the codes.
  w.Text({0, 0}, 1.0, "ROOF 45%%d %%c20 %%p5 100%%%", {.layer = walls});
  w.Text({0, 5}, 1.0, "HIDDEN SKETCH NOTE", {.layer = off});
  w.Text({0, 9}, 1.0, "FROZEN WORDS", {.layer = ice});
  w.Insert(door, {5, 5}, {.layer = walls},
           {.attributes = {{.at = {5, 6}, .height = 0.5, .value = "826", .tag = "SIZE"}}});
  w.Insert(door, {9, 5}, {.layer = walls});
  w.Dimension(dim, {.layer = walls},
              {.definition = {24, 0}, .text_middle = {12, 1}, .type = 0, .text = "CLEAR 2400"});
  w.SetExtents({0, 0, 0}, {30, 12, 0});
  w.SetView(15, 6, 14, 2);
  return w.Build();
}

TEST(VexloIndex, TheCatalogueHoldsTablesTextsAndInsertsOfADrawing) {
  Archive a;
  WriteBytes(a.dir.File("sheet.dwg"), CatalogueDrawing());
  RunResult r = a.Index();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1 read (0 in part, 0 not read), 0 unchanged, 0 removed"), std::string::npos)
      << r.out;
  // The row id is looked up by path inside the query, so the test does not depend on how ids are
  // handed out.
  const std::string file = "(SELECT id FROM files WHERE path = '" + a.Path("sheet.dwg") + "')";
  EXPECT_EQ(a.Query("SELECT kind, version, status, min_x, max_x, view_height FROM files"),
            std::vector<std::string>{"drawing|AC1009|whole|0.0|30.0|14.0"});
  auto layers = a.Query("SELECT name, colour, is_on, frozen FROM layers ORDER BY name");
  EXPECT_TRUE(Has(layers, "WALLS|1|1|0")) << testing::PrintToString(layers);
  EXPECT_TRUE(Has(layers, "SKETCH|3|0|0")) << testing::PrintToString(layers);
  // ICE has a positive colour but is expected as not on as well as frozen, so is_on 0 alone does
  // not mean that a layer was switched off.
  EXPECT_TRUE(Has(layers, "ICE|5|0|1")) << testing::PrintToString(layers);
  // The dimension's block *D1 is not expected in this list, although the text inside it is
  // expected among the texts below.
  EXPECT_EQ(a.Query("SELECT name FROM blocks ORDER BY name"),
            (std::vector<std::string>{"DOOR", "SPARE", "WINDOW"}));
  // Inserts are counted where they are written, not as they multiply. The drawing inserts DOOR
  // twice, with an empty block column for the drawing itself, and DOOR holds one WINDOW, so WINDOW
  // counts 1 and not 2.
  EXPECT_EQ(a.Query("SELECT block, inserted, count FROM inserts ORDER BY block"),
            (std::vector<std::string>{"|DOOR|2", "DOOR|WINDOW|1"}));
  auto texts = a.Query("SELECT kind, text, tag, layer, block FROM texts WHERE file_id = " + file);
  // The columns are kind, text, tag, layer and block. An empty last column means that the text
  // stands in the drawing itself and not in a block.
  for (const char* expected :
       {"text|ROOF 45\u00B0 \u230020 \u00B15 100%||WALLS|", "text|HIDDEN SKETCH NOTE||SKETCH|",
        "text|FROZEN WORDS||ICE|", "attribute|826|SIZE|WALLS|", "attdef|900|SIZE|0|DOOR",
        "text|CASEMENT||0|WINDOW", "text|UNUSED SPARE PART||0|SPARE",
        "dimension|CLEAR 2400||WALLS|", "dimension|2400||0|*D1", "block|DOOR|||"}) {
    EXPECT_TRUE(Has(texts, expected)) << expected << "\n" << testing::PrintToString(texts);
  }
  // Each text once, however often its block is inserted.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("CASEMENT") != t.npos; }),
            1);
  // The stored count covers the rows of every kind, block names included, and not only those
  // listed above. The kill and concurrency tests rely on this equality.
  EXPECT_EQ(a.Query("SELECT text_count FROM files"),
            std::vector<std::string>{std::to_string(texts.size())});
}

TEST(VexloSearch, FindsThePlanByItsWordsWithTheirLayersAndNarrowsByFilters) {
  Archive a;
  for (const char* name : {"PLAN.DWG", "PART.DWG", "MODEL.DWG"})
    fs::copy_file(std::string(VEXLO_BIN_DIR) + "/" + name, a.dir.File(name));
  WriteBytes(a.dir.File("extra/sheet.dwg"), CatalogueDrawing());
  // The slide case depends on optional test data. Without it the kind:slide query below expects no
  // files and exit code 1.
  const bool slide = !vexlo_test::TestDataDir().empty();
  if (slide) {
    // The order of a directory iterator is unspecified, so any slide may be the one copied; the
    // fixed target name keeps the expected path the same.
    for (const auto& entry : fs::directory_iterator(vexlo_test::TestDataDir() + "/sld")) {
      fs::copy_file(entry.path(), a.dir.File("picture.sld"));
      break;
    }
  }
  RunResult r = a.Index();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  r = a.Search("ground floor");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // rfind with position 0 matches only at the very start, so PLAN.DWG has to be the first file
  // reported.
  EXPECT_EQ(r.out.rfind(a.Path("PLAN.DWG") + "  (drawing AC1009)\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("    GROUND FLOOR PLAN  (text on layer TEXT)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    GROUND FLOOR  (attribute TITLE on layer TITLE)\n"), std::string::npos)
      << r.out;

  r = a.Search("\"ground floor plan\"", {"--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The rank is a computed score, so from there on the expected text is cut from the output
  // itself; the fields before it are compared exactly.
  EXPECT_EQ(r.out, "{\"path\":\"" + a.Path("PLAN.DWG") +
                       "\",\"kind\":\"drawing\",\"version\":\"AC1009\",\"match\":\"text\","
                       "\"text\":\"GROUND FLOOR PLAN\",\"tag\":null,\"layer\":\"TEXT\","
                       "\"block\":null,\"rank\":" +
                       r.out.substr(r.out.find("\"rank\":") + 7));

  // The filters, alone and with words; names without regard to case.
  struct Case {
    std::string query;
    std::vector<std::string> files;
  };
  const std::string plan = a.Path("PLAN.DWG"), sheet = a.Path("extra/sheet.dwg");
  for (const Case& c : std::vector<Case>{
           {"layer:notes", {plan}},
           {"layer:WALL*", {plan, sheet}},
           {"block:door", {plan, sheet}},
           {"block:TITLEBLK", {plan}},
           {"layer:ice", {sheet}},
           {"drains layer:NOTES", {plan}},
           {"spare version:AC1009 kind:drawing", {sheet}},
           {"casement block:nothing", {}},
           {"kind:slide",
            slide ? std::vector<std::string>{a.Path("picture.sld")} : std::vector<std::string>{}},
       }) {
    r = a.Search(c.query, {"--json"});
    std::set<std::string> found;
    // Each result is a JSON object that opens with its path. The opening {"path":" is 9 characters
    // long, so the path runs from at + 9 to the next quote. A set is used because one file can
    // match through several texts.
    for (size_t at = 0; (at = r.out.find("{\"path\":\"", at)) != std::string::npos; ++at)
      found.insert(r.out.substr(at + 9, r.out.find('"', at + 9) - at - 9));
    EXPECT_EQ(found, std::set<std::string>(c.files.begin(), c.files.end())) << c.query;
    // Exit code 1 means that the query was understood but found nothing; 2 is kept for queries
    // that cannot be used, as the next test checks.
    EXPECT_EQ(r.exit_code, c.files.empty() ? 1 : 0) << c.query << r.err;
  }
}

TEST(VexloSearch, WhatIsTypedIsNeverSqlAndBadQueriesSayWhy) {
  Archive a;
  WriteBytes(a.dir.File("sheet.dwg"), CatalogueDrawing());
  ASSERT_EQ(a.Index().exit_code, 0);
  struct Case {
    std::string query;
    int exit_code;
    std::string said;
  };
  // The quotes decide the two OR cases: quoted, the whole string is one odd layer name that
  // matches nothing and exits with 1; unquoted, the words after the name break the query and it
  // exits with 2. An empty said is found in any output, so that case checks only the exit code.
  for (const Case& c : std::vector<Case>{
           {"\"roof", 2, "not a query the full-text index can read"},
           {"roof AND", 2, "not a query the full-text index can read"},
           {"x'); DROP TABLE files; --", 2, "not a query"},
           {"layer:\"x' OR '1'='1\"", 1, ""},
           {"layer:x' OR '1'='1", 2, "not a query"},
           {"kind:plan", 2, "kind: is drawing or slide"},
           {"layer:", 2, "layer: needs a name"},
       }) {
    RunResult r = a.Search(c.query);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.query << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.query << "\n" << r.err;
  }
  // The one indexed file is still there after the DROP TABLE query, and the search after it shows
  // that the catalogue still answers.
  EXPECT_EQ(a.Query("SELECT count(*) FROM files"), std::vector<std::string>{"1"});
  EXPECT_EQ(a.Search("roof").exit_code, 0);

  RunResult none = RunProgram("vexlo", {"search", "--db", a.data.File("none.sqlite"), "roof"});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_NE(none.err.find("vexlo index makes one"), std::string::npos) << none.err;
  // A search must not leave an empty catalogue behind where there was none.
  EXPECT_FALSE(fs::exists(a.data.File("none.sqlite")));
}

// The catalogue against a model of the folder through random changes:
// after each run every file is known with its own stamp and words, nothing
// else is, and a run over an unchanged folder reads nothing.
TEST(VexloIndex, StaysUpToDateThroughRandomChanges) {
  Archive a;
  // The seed is fixed, so a failing step can be met again by running the test once more.
  std::mt19937 random(23);
  std::map<std::string, uint64_t> model;  // name -> the archive drawing it holds
  // Numbers are never reused, neither for a new file nor for a replacement, so a job number
  // belongs to at most one file in the folder and a search for it can expect a single hit.
  uint64_t next_drawing = 0;
  for (int step = 0; step < 12; ++step) {
    for (int change = 0, changes = 1 + int(random() % 4); change < changes; ++change) {
      const int what = int(random() % 4);
      // Half of the draws add a file, a quarter replace one and a quarter remove one. An empty
      // model always adds, which also keeps the remainder by model.size() below from dividing by
      // zero.
      if (what <= 1 || model.empty()) {  // a new file, sometimes in a new folder
        const std::string name = "f" + std::to_string(random() % 3) + "/d" +
                                 std::to_string(next_drawing) + (random() % 2 ? ".dwg" : ".DWG");
        WriteBytes(a.dir.File(name), vexlo_tools::BuildArchiveDrawing(next_drawing));
        model[name] = next_drawing++;
      } else {
        auto it = std::next(model.begin(), long(random() % model.size()));
        if (what == 2) {  // another drawing in its place
          WriteBytes(a.dir.File(it->first), vexlo_tools::BuildArchiveDrawing(next_drawing));
          it->second = next_drawing++;
        } else {
          fs::remove(a.dir.File(it->first));
          model.erase(it);
        }
      }
    }
    RunResult r = a.Index({"-j", "3", a.dir.path()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::set<std::string> expected, known;
    for (const auto& [name, n] : model) expected.insert(a.Path(name));
    for (const std::string& row : a.Query("SELECT path FROM files")) known.insert(row);
    ASSERT_EQ(known, expected) << "step " << step;
    for (const auto& [name, n] : model) {
      // The new job number has to be found under the file's name, as the first and only line of
      // output. Words left over from a replaced drawing would not satisfy this.
      RunResult found = a.Search(vexlo_tools::ArchiveJobNumber(n), {"--json"});
      EXPECT_EQ(found.out.find("{\"path\":\"" + a.Path(name) + "\""), 0u)
          << name << " step " << step << "\n"
          << found.out << found.err;
      EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 1) << found.out;
    }
    r = a.Index({"-j", "3", a.dir.path()});
    // The leading space keeps a count such as 10 read from passing as 0 read.
    EXPECT_NE(r.out.find(" 0 read (0 in part, 0 not read), " + std::to_string(model.size()) +
                         " unchanged, 0 removed"),
              std::string::npos)
        << r.out;
  }
}

TEST(VexloIndex, AFileThatCannotBeReadIsKeptWithItsMessageAndTheRunGoesOn) {
  Archive a;
  WriteBytes(a.dir.File("good.dwg"), CatalogueDrawing());
  a.dir.Write("old.dwg", std::string("AC1.40") + std::string(200, '\0'));
  a.dir.Write("empty.sld", "");
  a.dir.Write("notes.txt", "ground floor");
  RunResult r = a.Index();
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  // Files that could not be read are counted within the files read, so the three are one good and
  // two not. The text file is not counted at all.
  EXPECT_NE(r.out.find("3 read (0 in part, 2 not read)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(a.Path("old.dwg") + ": not read: Unsupported drawing version"),
            std::string::npos)
      << r.err;
  // The comparison turns the message into 1 or 0, so the test asks that there is one for each
  // unread file without fixing its wording.
  auto files = a.Query("SELECT path, status, message <> '' FROM files ORDER BY path");
  EXPECT_EQ(files, (std::vector<std::string>{a.Path("empty.sld") + "|unread|1",
                                             a.Path("good.dwg") + "|whole|0",
                                             a.Path("old.dwg") + "|unread|1"}));
  // Unchanged, it is not read again.
  r = a.Index();
  // The same two files are still unreadable, but an unchanged file is not tried again, so this run
  // has nothing to report and exits with 0.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("0 read (0 in part, 0 not read), 3 unchanged"), std::string::npos) << r.out;
}

// The catalogue is whole after every transaction: after a kill at any
// moment every file it knows has all its texts, and the next run finishes
// the work to the same catalogue a run without a kill makes.
TEST(VexloIndex, ARunKilledHalfWayLeavesAConsistentCatalogue) {
  Archive a;
  constexpr int kFiles = 1500;
  a.AddDrawings(kFiles);
  TempDir scratch;
  const std::vector<std::string> env = ThisEnvironment();
  // The process is started without waiting for it, since its pid is needed while it is still at
  // work.
  const pid_t pid =
      vexlo_test::StartProgram(kVexlo, {"index", "--db", a.db, "-j", "2", a.dir.path()}, env,
                               scratch.path(), scratch.File("out"), scratch.File("err"));
  ASSERT_GT(pid, 0);
  // Killed once some of the files are written, long before the end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int known = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Rows reports a failure when the file cannot be opened, so the reading waits until the file
    // exists.
    if (!fs::exists(a.db)) continue;
    // The tables may not be made yet.
    auto count = Rows(a.db, "SELECT count(*) FROM files", true);
    known = count.empty() ? 0 : std::stoi(count[0]);
    if (known > 0) break;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GT(known, 0) << vexlo_test::ReadFile(scratch.File("err"));
  // A run that had finished before the kill would have exited normally, and the checks below would
  // then say nothing about an interrupted run.
  EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
  EXPECT_EQ(a.Query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // This counts the files whose stored count disagrees with their rows, so 0 means that no file
  // was left with part of its texts.
  EXPECT_EQ(a.Query("SELECT count(*) FROM files f WHERE text_count <> "
                    "(SELECT count(*) FROM texts t WHERE t.file_id = f.id)"),
            std::vector<std::string>{"0"});
  auto left = a.Query("SELECT count(*) FROM files");
  ASSERT_FALSE(left.empty());
  EXPECT_LT(std::stoi(left[0]), kFiles);

  RunResult r = a.Index();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Only the remainder is read: with 200 files known at the kill, the run would report 1300 read.
  EXPECT_NE(r.out.find(std::to_string(kFiles - std::stoi(left[0])) + " read"), std::string::npos)
      << r.out;
  // Only the catalogue of this second archive is used; it is filled from the first archive's
  // folder, so that the paths in both are the same.
  Archive fresh;
  fresh.db = fresh.data.File("fresh.sqlite");
  ASSERT_EQ(RunProgram("vexlo", {"index", "--db", fresh.db, a.dir.path()}).exit_code, 0);
  const std::string all =
      "SELECT f.path, t.kind, t.text, t.tag, t.layer, t.block FROM texts t JOIN files f ON "
      "f.id = t.file_id ORDER BY 1, 2, 3, 4, 5, 6";
  // Row ids may differ between the two histories, so files are matched by path and the rows are
  // sorted by all their columns.
  EXPECT_EQ(a.Query(all), fresh.Query(all));
  // The full-text index is a table of its own, so equal texts do not prove that it is equal too; a
  // word search is compared as well.
  EXPECT_EQ(a.Query("SELECT count(*) FROM texts_fts WHERE texts_fts MATCH 'kitchen'"),
            fresh.Query("SELECT count(*) FROM texts_fts WHERE texts_fts MATCH 'kitchen'"));
}

// A worker killed under a run costs the file it read: the run goes on,
// says so, and the next run reads that file again.
TEST(VexloIndex, AWorkerKilledCostsItsFileUntilTheNextRun) {
  Archive a;
  constexpr int kFiles = 1500;
  a.AddDrawings(kFiles);
  TempDir scratch;
  const std::vector<std::string> env = ThisEnvironment();
  // The kill comes at a moment of its own: a worker between two files, or
  // a run already done, loses nothing, and that run is made again afresh.
  int status = 0;
  std::string err;
  for (int attempt = 0; attempt < 10; ++attempt) {
    // SQLite keeps its write-ahead log and shared memory in files beside the database. They go
    // with it, so that a new attempt does not meet the log of an old one.
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(a.db + end);
    const pid_t pid =
        vexlo_test::StartProgram(kVexlo, {"index", "--db", a.db, "-j", "2", a.dir.path()}, env,
                                 scratch.path(), scratch.File("out"), scratch.File("err"));
    ASSERT_GT(pid, 0);
    pid_t worker = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (worker == 0 && std::chrono::steady_clock::now() < deadline) {
      // Linux lists the child processes of a thread here. Until the first worker starts the list
      // is empty, the read fails, and the loop tries again with worker set back to 0.
      std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                             "/children");
      if (!(children >> worker)) worker = 0;
    }
    ASSERT_GT(worker, 0);
    // A short wait gives the worker time to be in the middle of a file when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kill(worker, SIGKILL);
    // The worker is a child of vexlo and not of this process, so only vexlo itself can be waited
    // for here.
    waitpid(pid, &status, 0);
    err = vexlo_test::ReadFile(scratch.File("err"));
    // Exit code 0 means that the kill cost no file, so the attempt is repeated. Any other end is
    // left for the checks below to judge.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) break;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  // Killed while reading a file, or while it was being started for one.
  EXPECT_TRUE(err.find("not read: the drawing stopped its worker (Killed)") != std::string::npos ||
              err.find("not read: no worker could be started for it") != std::string::npos)
      << err;
  // The lost files are still listed, with status unread, so the total is complete even after the
  // kill.
  EXPECT_EQ(a.Query("SELECT count(*) FROM files"),
            std::vector<std::string>{std::to_string(kFiles)});
  auto lost = a.Query("SELECT count(*) FROM files WHERE status = 'unread'");
  ASSERT_FALSE(lost.empty());
  EXPECT_GE(std::stoi(lost[0]), 1);
  RunResult r = a.Index();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // An unreadable drawing is left alone while it is unchanged, but a file lost with its worker has
  // to be read again although it has not changed. With one file lost, the run reports exactly 1
  // read.
  EXPECT_NE(r.out.find(lost[0] + " read (0 in part, 0 not read)"), std::string::npos) << r.out;
  EXPECT_EQ(a.Query("SELECT count(*) FROM files WHERE status = 'unread'"),
            std::vector<std::string>{"0"});
}

// Two runs over overlapping folders and searches, all at once on one
// catalogue.
TEST(VexloIndex, SeveralProcessesIndexAndSearchOneCatalogueAtOnce) {
  Archive a;
  constexpr int kFiles = 400;
  a.AddDrawings(kFiles);
  TempDir scratch;
  const std::vector<std::string> env = ThisEnvironment();
  const std::string part = a.dir.File("P0000/S0001");
  std::vector<pid_t> runs;
  // Three runs are started: two over the whole folder and one over a folder inside it, so the
  // files of that part are wanted by all three.
  for (const std::string& folder : {a.dir.path(), part, a.dir.path()}) {
    runs.push_back(vexlo_test::StartProgram(kVexlo, {"index", "--db", a.db, "-j", "2", folder}, env,
                                            scratch.path(),
                                            scratch.File("out" + std::to_string(runs.size())),
                                            scratch.File("err" + std::to_string(runs.size()))));
  }
  int searches = 0;
  for (bool running = true; running;) {
    running = false;
    // With WNOHANG, waitpid returns 0 for a child still running, its pid when it has just ended
    // and -1 once it has been collected. The loop therefore ends when none of them returns 0.
    for (pid_t pid : runs) running = running || waitpid(pid, nullptr, WNOHANG) == 0;
    if (!fs::exists(a.db)) continue;
    RunResult r = a.Search("kitchen");
    // Early searches may find nothing yet and exit with 1. Exit code 2 would mean that a search
    // failed while the runs were writing.
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.err;
    ++searches;
  }
  for (pid_t pid : runs) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    // The exit codes of the runs are not looked at; an empty error output is what shows that none
    // of them complained.
    EXPECT_EQ(vexlo_test::ReadFile(scratch.File("err" + std::to_string(i))), "") << i;
  }
  EXPECT_GT(searches, 0);
  // A file reached by several runs must still have a single row, so the total is exactly the
  // number of drawings.
  EXPECT_EQ(a.Query("SELECT count(*) FROM files"),
            std::vector<std::string>{std::to_string(kFiles)});
  EXPECT_EQ(a.Query("SELECT count(*) FROM files f WHERE text_count <> "
                    "(SELECT count(*) FROM texts t WHERE t.file_id = f.id)"),
            std::vector<std::string>{"0"});
  RunResult r = a.Search(vexlo_tools::ArchiveJobNumber(123), {"--json"});
  // One line for one job number shows that the texts were not stored once for each run.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

TEST(VexloIndex, TheRealDrawingsAndSlides) {
  VEXLO_REQUIRE_TESTDATA();
  Archive a;
  RunResult r = a.Index({vexlo_test::TestDataDir()});
  EXPECT_EQ(r.exit_code, 1) << r.err;  // the oldest releases cannot be read
  auto counts = a.Query("SELECT kind, count(*) FROM files GROUP BY kind ORDER BY kind");
  EXPECT_TRUE(Has(counts, "slide|72")) << testing::PrintToString(counts);
  // The working drawing's title block and its attributes.
  r = a.Search("block:* version:AC1009", {"--limit", "0"});
  EXPECT_NE(r.out.find("COVRPAGE.DWG"), std::string::npos) << r.out;
  // Grouping by kind and ordering by it fixes the sequence of the rows, so the whole list can be
  // compared at once.
  auto kinds = a.Query(
      "SELECT t.kind, count(*) FROM texts t JOIN files f ON f.id = t.file_id WHERE f.path LIKE "
      "'%COVRPAGE%' GROUP BY t.kind ORDER BY t.kind");
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"attdef|206", "attribute|58", "block|137", "text|483"}));
}

}  // namespace
