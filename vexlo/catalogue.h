// The catalogue of an archive: one SQLite database of the drawings and
// slides found below some folders, with every text they hold in a full-text
// index (FTS5). Several processes may use one catalogue at once (WAL mode:
// readers never wait, writers take turns); each file's rows change in one
// transaction, so a run killed half-way leaves every file as it was or as it
// became.
//
// Every statement is fixed text; what users type (paths, names, queries)
// reaches SQLite only as bound values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vexlo {

// A file as the folder walk finds it; the catalogue is up to date for a
// file when both agree.
struct FileStamp {
  int64_t size = 0;
  int64_t mtime_ns = 0;
};

struct CatalogueLayer {
  std::string name;
  int colour = 0;
  bool on = true;
  bool frozen = false;
};

// One text of a file: its kind ("text", "attribute", "attdef",
// "dimension", "block"), the string as Unicode, the attribute's tag, the
// layer it lies on, and the block whose definition holds it ("" for the
// drawing's own entities).
struct CatalogueText {
  std::string kind;
  std::string text;
  std::string tag;
  std::string layer;
  std::string block;
};

// What reading one file found.
struct CatalogueEntry {
  std::string path;  // absolute host path
  FileStamp stamp;
  std::string kind;     // "drawing", "slide", or "unreadable"
  std::string version;  // "AC1009", the slide's form
  std::string status;   // "whole", "partial", "unread"
  std::string message;  // the reader's messages, one a line
  bool has_view = false;
  double extents[6] = {};  // minimum x, y, z, maximum x, y, z
  double view[7] = {};     // centre x, y, height, width/height, direction x, y, z
  std::map<std::string, uint64_t> entities;
  std::vector<CatalogueLayer> layers;
  std::vector<std::string> blocks;
  // (inserting block, inserted block) with the count; "" inserts from the
  // drawing itself.
  std::map<std::pair<std::string, std::string>, uint64_t> inserts;
  std::vector<CatalogueText> texts;
};

// An entry as bytes, for a worker process to hand it to the writer.
std::string EncodeEntry(const CatalogueEntry& entry);
bool DecodeEntry(const std::string& bytes, CatalogueEntry* entry);

// What search narrows by besides the words: every layer, block, version
// and kind named must hold (names compared without regard to case, * and ?
// as wildcards).
struct SearchFilter {
  std::vector<std::string> layers;    // the file has a layer of this name
  std::vector<std::string> blocks;    // the file inserts a block of this name
  std::vector<std::string> versions;  // the file's version
  std::vector<std::string> kinds;     // "drawing" or "slide"
};

struct SearchHit {
  std::string path, kind, version;
  // The matched text; empty when the search had no words (a file found by
  // its filters alone).
  std::string match_kind, text, tag, layer, block;
  double rank = 0.0;  // lower is better
};

class Catalogue {
 public:
  Catalogue() = default;
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  ~Catalogue();

  // Opens the database for writing, creating it and its folder, when
  // `create` is set, else for reading only; false with the reason.
  bool Open(const std::string& path, bool create, std::string* error);

  // The files known below `folder` (an absolute path), and the file of
  // that path itself, in byte order of their paths.
  bool FilesBelow(const std::string& folder, std::vector<std::pair<std::string, FileStamp>>* files,
                  std::string* error);

  // Changes are made in transactions of many files; Commit ends one.
  bool Begin(std::string* error);
  bool Commit(std::string* error);
  bool Rollback(std::string* error);
  // Replaces everything known of the entry's file by the entry.
  bool Store(const CatalogueEntry& entry, std::string* error);
  bool Remove(const std::string& path, std::string* error);

  // The words are FTS5 query syntax, matched against every text; an empty
  // `words` lists the files the filter lets through. At most `limit` hits,
  // best first. False with SQLite's message; `bad_words` says whether it
  // was the words that FTS5 could not read.
  bool Search(const std::string& words, const SearchFilter& filter, int limit,
              std::vector<SearchHit>* hits, std::string* error, bool* bad_words);

  sqlite3* db() const { return db_; }

 private:
  bool Exec(const char* sql, std::string* error);
  // Runs a search statement: the values bound in order, then the limit.
  bool RunSearch(const std::string& sql, const std::vector<std::string>& values, int limit,
                 bool by_words, std::vector<SearchHit>* hits, std::string* error, bool* bad_words);
  sqlite3* db_ = nullptr;
  bool empty_ = false;  // a database without tables yet
  // Prepared once: the statements of Store and Remove.
  std::map<const char*, sqlite3_stmt*> statements_;
  sqlite3_stmt* Statement(const char* sql, std::string* error);
};

// ~/.local/share/vexlo/catalogue.sqlite, or under $XDG_DATA_HOME.
std::string DefaultCataloguePath();

}  // namespace vexlo
