/*
 * Keeps what is known of each drawing file in an SQLite database and searches it by words, layers,
 * blocks, versions and kinds. Open comes first and sets the connection and the empty_ flag that
 * the other calls rely on; fixed statements are prepared once and kept until the destructor. Store
 * replaces a file's rows by way of Remove; neither opens a transaction, so callers put them
 * between Begin and Commit to make the change whole. Search builds a statement and RunSearch runs
 * it. EncodeEntry and DecodeEntry stand apart from the database and turn an entry into bytes and
 * back.
 */
#include "vexlo/catalogue.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>

namespace vexlo {
namespace {

// The schema. Names of layers and blocks are kept in upper case, as the
// CAD program writes them, so that a name compares without regard to case
// through its index. The texts are an ordinary table (deleted by file
// through its index when a file changes) with the full-text index over it
// kept by triggers.
const char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  kind TEXT NOT NULL,
  version TEXT NOT NULL,
  status TEXT NOT NULL,
  message TEXT NOT NULL,
  min_x REAL, min_y REAL, min_z REAL, max_x REAL, max_y REAL, max_z REAL,
  view_x REAL, view_y REAL, view_height REAL, view_aspect REAL,
  view_dx REAL, view_dy REAL, view_dz REAL,
  text_count INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS files_version ON files(version);
CREATE TABLE IF NOT EXISTS entities(
  file_id INTEGER NOT NULL, type TEXT NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY(file_id, type)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS layers(
  file_id INTEGER NOT NULL, name TEXT NOT NULL, colour INTEGER NOT NULL,
  is_on INTEGER NOT NULL, frozen INTEGER NOT NULL,
  PRIMARY KEY(file_id, name)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS layers_name ON layers(name);
CREATE TABLE IF NOT EXISTS blocks(
  file_id INTEGER NOT NULL, name TEXT NOT NULL,
  PRIMARY KEY(file_id, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS inserts(
  file_id INTEGER NOT NULL, block TEXT NOT NULL, inserted TEXT NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY(file_id, block, inserted)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS inserts_inserted ON inserts(inserted);
CREATE TABLE IF NOT EXISTS texts(
  id INTEGER PRIMARY KEY, file_id INTEGER NOT NULL, kind TEXT NOT NULL, text TEXT NOT NULL,
  tag TEXT NOT NULL, layer TEXT NOT NULL, block TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS texts_file ON texts(file_id);
CREATE VIRTUAL TABLE IF NOT EXISTS texts_fts USING fts5(
  text, content='texts', content_rowid='id', tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER IF NOT EXISTS texts_added AFTER INSERT ON texts BEGIN
  INSERT INTO texts_fts(rowid, text) VALUES (new.id, new.text);
END;
CREATE TRIGGER IF NOT EXISTS texts_removed AFTER DELETE ON texts BEGIN
  INSERT INTO texts_fts(texts_fts, rowid, text) VALUES ('delete', old.id, old.text);
END;
)sql";

// Changes ASCII letters only, so the bytes of multi-byte characters pass unharmed. Store and
// NamePattern must fold names in the same way, or filters would miss stored names.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

// A name as a GLOB pattern: * and ? stay wildcards, [ is taken literally.
std::string NamePattern(const std::string& name) {
  std::string pattern;
  for (char c : Upper(name)) {
    // In GLOB a [ opens a set, and [[] is a set holding just that character: "wall[1]*" becomes
    // "WALL[[]1]*".
    if (c == '[')
      pattern += "[[]";
    else
      pattern += c;
  }
  return pattern;
}

// Makes the missing parents first by calling itself: for "/a/b/c" with only "/a" there, it makes
// "/a/b" and then "/a/b/c".
bool MakeFolders(const std::string& path) {
  if (path.empty()) return true;
  struct stat info = {};
  // Something that exists under this name but is not a folder counts as failure.
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  // Another process may make the folder between the stat and here, so EEXIST is no error. Only the
  // owner gets access to a new folder.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Bytes of an encoded entry: little-endian lengths and numbers.
class Writer {
 public:
  // The lowest byte goes first on any machine: 258 is written as 02 01 and six zero bytes.
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
  }
  void Double(double d) {
    // Copies the bits, so that a NaN or a negative zero comes back as it was.
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    U64(v);
  }
  void String(const std::string& s) {
    // The length goes first, so a string may hold any byte, NUL included.
    U64(s.size());
    out += s;
  }
  std::string out;
};

// Reads what Writer wrote, refusing to go past the end. It keeps a reference, so the bytes must
// outlive it. at_ never passes the size, which keeps the subtractions below from wrapping.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : in_(bytes) {}
  bool U64(uint64_t* v) {
    if (in_.size() - at_ < 8) return false;
    *v = 0;
    // Without the cast to uint8_t, a char above 0x7F could be negative and set all the higher
    // bits.
    for (int i = 0; i < 8; ++i) *v |= uint64_t(uint8_t(in_[at_ + i])) << (8 * i);
    at_ += 8;
    return true;
  }
  bool I64(int64_t* v) {
    uint64_t u = 0;
    if (!U64(&u)) return false;
    *v = int64_t(u);
    return true;
  }
  bool Double(double* d) {
    uint64_t v = 0;
    if (!U64(&v)) return false;
    std::memcpy(d, &v, sizeof v);
    return true;
  }
  bool String(std::string* s) {
    uint64_t n = 0;
    // The length is compared with what is left; adding it to at_ could overflow when the bytes are
    // broken.
    if (!U64(&n) || n > in_.size() - at_) return false;
    s->assign(in_, at_, n);
    at_ += n;
    return true;
  }
  // For the length of a list. Each item takes at least 8 bytes, so a count above the bytes left
  // must be false; refusing it keeps broken input from starting a huge loop.
  bool Count(uint64_t* n) { return U64(n) && *n <= in_.size() - at_; }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  const std::string& in_;
  size_t at_ = 0;
};

}  // namespace

// The fields follow one another without names or a version mark, so DecodeEntry has to read them
// in exactly this order. Each list is preceded by its count.
std::string EncodeEntry(const CatalogueEntry& e) {
  Writer w;
  w.String(e.path);
  w.U64(uint64_t(e.stamp.size));
  w.U64(uint64_t(e.stamp.mtime_ns));
  w.String(e.kind);
  w.String(e.version);
  w.String(e.status);
  w.String(e.message);
  w.U64(e.has_view ? 1 : 0);
  // These two go without a count: DecodeEntry reads as many numbers as its own members hold.
  for (double d : e.extents) w.Double(d);
  for (double d : e.view) w.Double(d);
  w.U64(e.entities.size());
  for (const auto& [type, count] : e.entities) {
    w.String(type);
    w.U64(count);
  }
  w.U64(e.layers.size());
  for (const CatalogueLayer& l : e.layers) {
    w.String(l.name);
    w.U64(uint64_t(l.colour));
    // Two flags in one number: on is 1 and frozen is 2, so a layer that is both gives 3.
    w.U64((l.on ? 1 : 0) | (l.frozen ? 2 : 0));
  }
  w.U64(e.blocks.size());
  for (const std::string& b : e.blocks) w.String(b);
  w.U64(e.inserts.size());
  for (const auto& [pair, count] : e.inserts) {
    w.String(pair.first);
    w.String(pair.second);
    w.U64(count);
  }
  w.U64(e.texts.size());
  for (const CatalogueText& t : e.texts) {
    w.String(t.kind);
    w.String(t.text);
    w.String(t.tag);
    w.String(t.layer);
    w.String(t.block);
  }
  return w.out;
}

// Returns false when the bytes end early, hold an impossible count or go on after the entry. The
// entry may then be partly filled and should not be used.
bool DecodeEntry(const std::string& bytes, CatalogueEntry* e) {
  *e = CatalogueEntry{};
  Reader r(bytes);
  uint64_t n = 0, flags = 0;
  if (!r.String(&e->path) || !r.I64(&e->stamp.size) || !r.I64(&e->stamp.mtime_ns) ||
      !r.String(&e->kind) || !r.String(&e->version) || !r.String(&e->status) ||
      !r.String(&e->message) || !r.U64(&flags))
    return false;
  e->has_view = flags != 0;
  for (double& d : e->extents) {
    if (!r.Double(&d)) return false;
  }
  for (double& d : e->view) {
    if (!r.Double(&d)) return false;
  }
  if (!r.Count(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    std::string type;
    uint64_t count = 0;
    if (!r.String(&type) || !r.U64(&count)) return false;
    e->entities[type] = count;
  }
  if (!r.Count(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    CatalogueLayer l;
    uint64_t colour = 0;
    if (!r.String(&l.name) || !r.U64(&colour) || !r.U64(&flags)) return false;
    // Narrowing undoes the widening in EncodeEntry, also for a negative colour: -7 comes back as
    // -7.
    l.colour = int(colour);
    l.on = flags & 1;
    l.frozen = flags & 2;
    e->layers.push_back(l);
  }
  if (!r.Count(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    std::string b;
    if (!r.String(&b)) return false;
    e->blocks.push_back(b);
  }
  if (!r.Count(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    std::string from, to;
    uint64_t count = 0;
    if (!r.String(&from) || !r.String(&to) || !r.U64(&count)) return false;
    e->inserts[{from, to}] = count;
  }
  if (!r.Count(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    CatalogueText t;
    if (!r.String(&t.kind) || !r.String(&t.text) || !r.String(&t.tag) || !r.String(&t.layer) ||
        !r.String(&t.block))
      return false;
    e->texts.push_back(std::move(t));
  }
  // Bytes left over mean that this was not one whole entry.
  return r.AtEnd();
}

// With HOME=/h and no XDG_DATA_HOME this gives "/h/.local/share/vexlo/catalogue.sqlite"; without
// HOME the path starts from the current folder.
std::string DefaultCataloguePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // The XDG rules want an absolute path here, so a relative one is passed over.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.local/share";
  }
  return base + "/vexlo/catalogue.sqlite";
}

namespace {

// Binds the values in order (text, or integers and reals by type) and runs
// a statement that returns no rows.
struct Binder {
  sqlite3_stmt* s;
  // SQLite numbers its parameters from 1. Each call takes the next one, so calls must follow the
  // order of the statement's values.
  int at = 1;
  Binder& Text(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as base + "/" may be gone
    // before the statement runs.
    sqlite3_bind_text(s, at++, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Binder& Int(int64_t v) {
    sqlite3_bind_int64(s, at++, v);
    return *this;
  }
  Binder& Real(double v, bool present = true) {
    // v == v is false only for a NaN, which is thus stored as NULL like a missing value.
    if (present && v == v)
      sqlite3_bind_double(s, at++, v);
    else
      sqlite3_bind_null(s, at++);
    return *this;
  }
};

bool Run(sqlite3* db, sqlite3_stmt* s, std::string* error) {
  int rc = sqlite3_step(s);
  // The reset frees the statement for its next use. After a failed step it returns the same error,
  // so sqlite3_errmsg still describes it.
  sqlite3_reset(s);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  *error = sqlite3_errmsg(db);
  return false;
}

}  // namespace

Catalogue::~Catalogue() {
  // Statements go before the connection, since sqlite3_close refuses to close while any is left.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  if (db_ != nullptr) sqlite3_close(db_);
}

// Runs one or more statements separated by semicolons and stops at the first that fails.
bool Catalogue::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// Returns the prepared statement for sql, making it on first use. The catalogue keeps ownership,
// so callers must not finalize it, and two runs of the same text cannot overlap because they share
// one statement.
sqlite3_stmt* Catalogue::Statement(const char* sql, std::string* error) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) {
    // The last user may have stopped halfway: the reset ends that run, and clearing leaves no old
    // value bound.
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return nullptr;
  }
  statements_[sql] = statement;
  return statement;
}

// With create it makes the folder, file and tables as needed; without, it only reads and the file
// must exist. Either way it then checks that the file really is a catalogue.
bool Catalogue::Open(const std::string& path, bool create, std::string* error) {
  if (create) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
      *error = "cannot make the folder of " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  // Searches only read: they never take a writer's lock nor checkpoint the
  // log when they end.
  int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    *error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    if (!create) *error = "there is no catalogue " + path + " (vexlo index makes one)";
    return false;
  }
  // Other processes index and search the same file: wait for their
  // transactions rather than fail.
  sqlite3_busy_timeout(db_, 60000);
  // The tables come in one transaction: a search meets all or none. Runs
  // that start on a new catalogue together meet while one of them turns it
  // to WAL mode, which SQLite refuses at once rather than waits for: that is
  // tried again for as long as a writer is waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (create) {
    // The journal mode cannot be changed inside a transaction, so it comes before BEGIN. The
    // schema says IF NOT EXISTS throughout, so running it on a finished catalogue or in a second
    // try changes nothing.
    if (Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) &&
        Exec("BEGIN IMMEDIATE", error) && Exec(kSchema, error) && Exec("COMMIT", error))
      break;
    // Taken now because the ROLLBACK below would replace it.
    const int code = sqlite3_errcode(db_);
    std::string ignored;
    // Autocommit is off only when BEGIN succeeded and a later step failed. The transaction must be
    // closed, or the next BEGIN would fail. Its own message goes to ignored, so that error keeps
    // the real cause.
    if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK", &ignored);
    // Only a lock held by others is worth another try; any other error ends the opening at once.
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
        std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A catalogue whose first run has only just begun holds nothing yet.
  sqlite3_stmt* tables = Statement("SELECT count(*) FROM sqlite_master", error);
  if (tables == nullptr) {
    *error = path + " is not a catalogue: " + *error;
    return false;
  }
  // No tables at all means an empty catalogue, and Search then finds nothing instead of failing.
  // After a successful create the tables exist, so this is false.
  empty_ = sqlite3_step(tables) == SQLITE_ROW && sqlite3_column_int(tables, 0) == 0;
  sqlite3_reset(tables);
  if (empty_) return true;
  // A file that is not a catalogue says so here.
  sqlite3_stmt* check = Statement("SELECT count(*) FROM files WHERE 0", error);
  // Preparing is enough: a missing files table fails right here, and the statement is never
  // stepped.
  if (check == nullptr) {
    *error = path + " is not a catalogue: " + *error;
    return false;
  }
  return true;
}

// Appends the path and stamp of each stored file below folder, in path order, and of folder itself
// when it is a stored file.
bool Catalogue::FilesBelow(const std::string& folder,
                           std::vector<std::pair<std::string, FileStamp>>* files,
                           std::string* error) {
  // Paths below "/a/b" are those from "/a/b/" to "/a/b0" ('0' follows '/').
  sqlite3_stmt* s = Statement(
      "SELECT path, size, mtime_ns FROM files WHERE path = ?3 OR (path >= ?1 AND path < ?2) "
      "ORDER BY path",
      error);
  if (s == nullptr) return false;
  // Trailing slashes go first, so "/a/b/" and "/a/b" give the same bounds. For "/" the base
  // becomes empty, and the range from "/" to "0" takes in every absolute path.
  std::string base = folder;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Bound by number: ?1 and ?2 are the bounds and ?3 the folder as given, although ?3 stands first
  // in the text.
  Binder{s}.Text(base + "/").Text(base + "0").Text(folder);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    FileStamp stamp{sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
    // SQLite's text pointer lasts only until the next step, so the path is copied into a string
    // here.
    files->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), stamp);
  }
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  // Ends the read; a statement left open would go on holding its view of the database.
  sqlite3_reset(s);
  return true;
}

bool Catalogue::Rollback(std::string* error) {
  return Exec("ROLLBACK", error);
}

// IMMEDIATE takes the write lock now, so waiting for another writer happens here and not in the
// middle of the changes.
bool Catalogue::Begin(std::string* error) {
  return Exec("BEGIN IMMEDIATE", error);
}

bool Catalogue::Commit(std::string* error) {
  return Exec("COMMIT", error);
}

// Deletes the rows of one file. A path that is not stored deletes nothing and still counts as
// success.
bool Catalogue::Remove(const std::string& path, std::string* error) {
  static const char* const kRemoveRows[] = {
      "DELETE FROM texts WHERE file_id = (SELECT id FROM files WHERE path = ?1)",
      "DELETE FROM entities WHERE file_id = (SELECT id FROM files WHERE path = ?1)",
      "DELETE FROM layers WHERE file_id = (SELECT id FROM files WHERE path = ?1)",
      "DELETE FROM blocks WHERE file_id = (SELECT id FROM files WHERE path = ?1)",
      "DELETE FROM inserts WHERE file_id = (SELECT id FROM files WHERE path = ?1)",
      "DELETE FROM files WHERE path = ?1",
  };
  // The row in files has to go last, since the deletes before it look up the id there. Deleting
  // from texts also clears the full-text index through its trigger.
  for (const char* sql : kRemoveRows) {
    sqlite3_stmt* s = Statement(sql, error);
    if (s == nullptr) return false;
    Binder{s}.Text(path);
    if (!Run(db_, s, error)) return false;
  }
  return true;
}

bool Catalogue::Store(const CatalogueEntry& e, std::string* error) {
  // The path is unique in files, so the old row must go before the new one. Its other rows must go
  // too: SQLite may give a freed id to another file, which would then inherit them.
  if (!Remove(e.path, error)) return false;
  sqlite3_stmt* s = Statement(
      "INSERT INTO files(path, size, mtime_ns, kind, version, status, message, min_x, min_y, "
      "min_z, max_x, max_y, max_z, view_x, view_y, view_height, view_aspect, view_dx, view_dy, "
      "view_dz, text_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      error);
  if (s == nullptr) return false;
  Binder b{s};
  b.Text(e.path).Int(e.stamp.size).Int(e.stamp.mtime_ns).Text(e.kind).Text(e.version);
  b.Text(e.status).Text(e.message);
  // Without a view, both the extents and the view columns are stored as NULL, whatever numbers the
  // entry holds.
  for (double d : e.extents) b.Real(d, e.has_view);
  for (double d : e.view) b.Real(d, e.has_view);
  b.Int(int64_t(e.texts.size()));
  if (!Run(db_, s, error)) return false;
  // Read at once, since each insert into texts below changes the last row id.
  const int64_t id = sqlite3_last_insert_rowid(db_);

  for (const auto& [type, count] : e.entities) {
    s = Statement("INSERT OR REPLACE INTO entities VALUES (?, ?, ?)", error);
    if (s == nullptr) return false;
    Binder{s}.Int(id).Text(type).Int(int64_t(count));
    if (!Run(db_, s, error)) return false;
  }
  for (const CatalogueLayer& l : e.layers) {
    // A broken table may name a layer twice: the first counts.
    s = Statement("INSERT OR IGNORE INTO layers VALUES (?, ?, ?, ?, ?)", error);
    if (s == nullptr) return false;
    // Upper can make two names equal: of "Wall" and "WALL" only the first is kept.
    Binder{s}.Int(id).Text(Upper(l.name)).Int(l.colour).Int(l.on).Int(l.frozen);
    if (!Run(db_, s, error)) return false;
  }
  for (const std::string& name : e.blocks) {
    s = Statement("INSERT OR IGNORE INTO blocks VALUES (?, ?)", error);
    if (s == nullptr) return false;
    Binder{s}.Int(id).Text(Upper(name));
    if (!Run(db_, s, error)) return false;
  }
  for (const auto& [pair, count] : e.inserts) {
    s = Statement("INSERT OR REPLACE INTO inserts VALUES (?, ?, ?, ?)", error);
    if (s == nullptr) return false;
    Binder{s}.Int(id).Text(Upper(pair.first)).Text(Upper(pair.second)).Int(int64_t(count));
    if (!Run(db_, s, error)) return false;
  }
  // Texts keep their case, and so do the layer and block stored with them; the insert trigger puts
  // each text into the full-text index.
  for (const CatalogueText& t : e.texts) {
    s = Statement(
        "INSERT INTO texts(file_id, kind, text, tag, layer, block) VALUES (?, ?, ?, ?, ?, ?)",
        error);
    if (s == nullptr) return false;
    Binder{s}.Int(id).Text(t.kind).Text(t.text).Text(t.tag).Text(t.layer).Text(t.block);
    if (!Run(db_, s, error)) return false;
  }
  return true;
}

// Finds at most limit hits: matching texts, best first, when words are given, or else files by
// path. The words are an FTS5 query; bad_words is set when they are what made the search fail.
bool Catalogue::Search(const std::string& words, const SearchFilter& filter, int limit,
                       std::vector<SearchHit>* hits, std::string* error, bool* bad_words) {
  *bad_words = false;
  if (empty_) return true;
  // The statement is put together from fixed pieces only; every value the
  // user gave is bound.
  const bool by_words = !words.empty();
  const bool filtered = !filter.layers.empty() || !filter.blocks.empty() ||
                        !filter.versions.empty() || !filter.kinds.empty();
  std::vector<std::string> values;
  // The words go first because MATCH holds the first parameter in both forms of the statement.
  if (by_words) values.push_back(words);
  // With filters this short way would lose hits: the limit is applied before the join, so
  // filtering ten best matches might leave two although more exist.
  if (by_words && !filtered) {
    // The best matches first, then their files: ranking is the work, and
    // only the few shown are joined.
    return RunSearch(
        "SELECT f.path, f.kind, f.version, t.kind, t.text, t.tag, t.layer, t.block, m.rank "
        "FROM (SELECT rowid, rank FROM texts_fts WHERE texts_fts MATCH ? ORDER BY rank, rowid "
        "LIMIT ?) m JOIN texts t ON t.id = m.rowid JOIN files f ON f.id = t.file_id "
        "ORDER BY m.rank, m.rowid",
        values, limit, by_words, hits, error, bad_words);
  }
  // Both forms return the same nine columns, so RunSearch can read either; a search without words
  // leaves the text columns empty. WHERE 1 lets each filter below start with AND.
  std::string sql =
      by_words ? "SELECT f.path, f.kind, f.version, t.kind, t.text, t.tag, t.layer, t.block, "
                 "texts_fts.rank FROM texts_fts JOIN texts t ON t.id = texts_fts.rowid "
                 "JOIN files f ON f.id = t.file_id WHERE texts_fts MATCH ?"
               : "SELECT f.path, f.kind, f.version, '', '', '', '', '', 0 FROM files f WHERE 1";
  // Each pattern adds its own condition, so a file must satisfy all of them: "WALL*" and "DOOR"
  // find files that have both layers.
  for (const std::string& layer : filter.layers) {
    sql += " AND f.id IN (SELECT file_id FROM layers WHERE name GLOB ?)";
    values.push_back(NamePattern(layer));
  }
  // Looks at blocks that are inserted somewhere; one that is merely defined does not match.
  for (const std::string& block : filter.blocks) {
    sql += " AND f.id IN (SELECT file_id FROM inserts WHERE inserted GLOB ?)";
    values.push_back(NamePattern(block));
  }
  for (const std::string& version : filter.versions) {
    sql += " AND f.version GLOB ?";
    values.push_back(NamePattern(version));
  }
  // Kinds are compared as they stand, with no wildcards and with regard to case.
  for (const std::string& kind : filter.kinds) {
    sql += " AND f.kind = ?";
    values.push_back(kind);
  }
  // The second key puts texts of equal rank in a fixed order.
  sql += by_words ? " ORDER BY texts_fts.rank, t.id" : " ORDER BY f.path";
  sql += " LIMIT ?";
  return RunSearch(sql, values, limit, by_words, hits, error, bad_words);
}

// Prepares the statement anew instead of keeping it, since its text changes with the number of
// filters. Hits are appended, and those read before an error stay in the list.
bool Catalogue::RunSearch(const std::string& sql, const std::vector<std::string>& values, int limit,
                          bool by_words, std::vector<SearchHit>* hits, std::string* error,
                          bool* bad_words) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  Binder b{s};
  for (const std::string& v : values) b.Text(v);
  // LIMIT is the last parameter, after all the values; SQLite takes a negative number as no limit.
  b.Int(limit);
  int rc;
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "");
  };
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    SearchHit hit;
    hit.path = text(0);
    hit.kind = text(1);
    hit.version = text(2);
    hit.match_kind = text(3);
    hit.text = text(4);
    hit.tag = text(5);
    hit.layer = text(6);
    hit.block = text(7);
    // FTS5 gives better matches a lower rank, which is why the ascending order puts the best
    // first.
    hit.rank = sqlite3_column_double(s, 8);
    hits->push_back(std::move(hit));
  }
  // The words are bound, so a mistake in their syntax appears only when stepping. A busy database
  // or a read error has another code and is not blamed on them.
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db_);
    // The statement itself is fixed: a plain error from it is the words'.
    *bad_words = by_words && rc == SQLITE_ERROR;
  }
  // Comes after sqlite3_errmsg has been copied, and on both outcomes, so that the destructor can
  // close the connection.
  sqlite3_finalize(s);
  return rc == SQLITE_DONE;
}

}  // namespace vexlo
