// vexlo search: drawings and slides of the catalogue by their words,
// narrowed by layer, block, version and kind.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "vexlo/catalogue.h"
#include "vexlo/commands.h"
#include "vexlo/session.h"

namespace vexlo {

// main prints this before RunSearch is called, so RunSearch has no --help case. The default limit
// of 100 and the four prefixes are repeated from the code below and must change together with it.
const char kSearchHelp[] =
    "Usage: vexlo search [--db FILE] [--json] [--limit N] QUERY...\n"
    "\n"
    "Finds the drawings and slides of the catalogue (made by vexlo index) whose texts\n"
    "match the words of the query, best first, each with the text that matched and\n"
    "its layer. The words are a full-text query: all must be found, \"a phrase\" in\n"
    "double quotes, OR, NOT, a prefix* (SQLite FTS5). These narrow the search, and\n"
    "alone list every file they let through:\n"
    "\n"
    "  layer:NAME      files with a layer of that name      (layer:WALLS)\n"
    "  block:NAME      files that insert a block of that name (block:DOOR)\n"
    "  version:V       files of that version                (version:AC1009)\n"
    "  kind:K          drawing or slide                     (kind:slide)\n"
    "\n"
    "Names are compared without regard to case; * and ? are wildcards in them.\n"
    "\n"
    "  --db FILE   the catalogue (default ~/.local/share/vexlo/catalogue.sqlite,\n"
    "              or under $XDG_DATA_HOME)\n"
    "  --json      one JSON object a match, one line each\n"
    "  --limit N   at most N matches (default 100; 0 for all)\n"
    "  --help      this text\n"
    "\n"
    "Exit codes: 0 something was found, 1 nothing was, 2 a usage error, a query that\n"
    "cannot be read or no catalogue.\n";

namespace {

// A parsed query. Either part may be empty, but RunSearch refuses a query in which both are.
struct Query {
  std::string words;
  SearchFilter filter;
};

// Splits the query at blanks outside double quotes; layer:, block:,
// version: and kind: items are the filter, the rest, as typed, the words.
bool ParseQuery(const std::string& text, Query* query, std::string* error) {
  std::vector<std::string> items;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    // The quote stays in the item, so a phrase reaches the full-text index still quoted and
    // layer:"FLOOR 1" remains one item. A quote left open takes the rest of the text into its
    // item.
    if (c == '"') quoted = !quoted;
    if ((c == ' ' || c == '\t') && !quoted) {
      if (!current.empty()) items.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) items.push_back(current);
  // Each row points at a list inside `*query`, so a value found below goes straight into the
  // filter. A new prefix needs a row here and its list added to the test for an empty query in
  // RunSearch.
  struct Key {
    const char* prefix;
    std::vector<std::string>* values;
  } keys[] = {{"layer:", &query->filter.layers},
              {"block:", &query->filter.blocks},
              {"version:", &query->filter.versions},
              {"kind:", &query->filter.kinds}};
  for (const std::string& item : items) {
    bool taken = false;
    for (const Key& key : keys) {
      const size_t n = std::strlen(key.prefix);
      // The prefix counts in either case, but only at the start of the item: a phrase in quotes
      // that contains layer: begins with the quote and stays among the words.
      if (item.size() < n || strncasecmp(item.c_str(), key.prefix, n) != 0) continue;
      std::string value = item.substr(n);
      // layer:"FLOOR 1" gives FLOOR 1. The length test keeps a lone quote from counting as both
      // the opening and the closing one; layer:"" becomes empty and is refused below.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (value.empty()) {
        *error = std::string(key.prefix) + " needs a name after it";
        return false;
      }
      key.values->push_back(value);
      taken = true;
      break;
    }
    if (taken) continue;
    query->words += (query->words.empty() ? "" : " ") + item;
  }
  // Kinds are changed to lower case in place, so kind:Slide is passed on as "slide". The other
  // filter values go on as typed.
  for (std::string& kind : query->filter.kinds) {
    for (char& c : kind) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (kind != "drawing" && kind != "slide") {
      *error = "kind: is drawing or slide, not " + kind;
      return false;
    }
  }
  return true;
}

std::string HitJson(const SearchHit& h) {
  std::string s = "{\"path\":" + JsonString(h.path) + ",\"kind\":" + JsonString(h.kind) +
                  ",\"version\":" + JsonString(h.version);
  // A hit with no match_kind is a file without a matched text, so its object ends after the
  // version. In the others an empty tag, layer or block is written as null, and the rank as a bare
  // number.
  if (!h.match_kind.empty()) {
    char rank[32];
    std::snprintf(rank, sizeof rank, "%.6g", h.rank);
    s += ",\"match\":" + JsonString(h.match_kind) + ",\"text\":" + JsonString(h.text) +
         ",\"tag\":" + (h.tag.empty() ? "null" : JsonString(h.tag)) +
         ",\"layer\":" + (h.layer.empty() ? "null" : JsonString(h.layer)) +
         ",\"block\":" + (h.block.empty() ? "null" : JsonString(h.block)) + ",\"rank\":" + rank;
  }
  return s + "}";
}

// "text on layer TITLE", "attribute JOB on layer 0 in block TITLEBLK".
std::string HitWhere(const SearchHit& h) {
  std::string s = h.match_kind;
  if (!h.tag.empty()) s += " " + h.tag;
  if (!h.layer.empty()) s += " on layer " + h.layer;
  // When the match kind is already "block", the block's name is not added a second time.
  if (!h.block.empty() && h.match_kind != "block") s += " in block " + h.block;
  return s;
}

}  // namespace

int RunSearch(int argc, char** argv) {
  std::string db_path, text;
  bool json = false, options_end = false;
  // Kept as a long, as strtol returns it. It is capped at a billion before one is added, so that
  // the count asked for fits an int; 0 becomes -1, for no limit.
  long limit = 100;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // After the first "--" each argument is query text, so words that begin with a dash can be
    // searched for.
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg == "--db") {
      if (i + 1 >= argc) return UsageError("search", "--db needs the catalogue's file");
      db_path = argv[++i];
    } else if (!options_end && arg == "--json") {
      json = true;
    } else if (!options_end && arg == "--limit") {
      // A missing value becomes an empty text, from which strtol reads nothing, so one test and
      // one message cover both a missing and a malformed number.
      const char* value = i + 1 < argc ? argv[++i] : "";
      char* end = nullptr;
      limit = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || limit < 0)
        return UsageError("search", "--limit needs a number of matches (0 for all)");
    } else if (!options_end && arg.size() > 1 && arg[0] == '-' && arg.find(' ') == arg.npos) {
      // A lone "-" and an argument with a blank in it do not come here: they are taken as query
      // text.
      return UsageError("search", ("there is no option " + arg).c_str());
    } else {
      // Joined with blanks and split again by ParseQuery, so `layer:WALLS door` means the same as
      // one argument or two. Double quotes must survive the shell to mark a phrase, as in '"main
      // hall"'.
      text += (text.empty() ? "" : " ") + arg;
    }
  }
  Query query;
  std::string error;
  if (!ParseQuery(text, &query, &error)) return UsageError("search", error.c_str());
  if (query.words.empty() && query.filter.layers.empty() && query.filter.blocks.empty() &&
      query.filter.versions.empty() && query.filter.kinds.empty())
    return UsageError("search", "say what to look for");
  if (db_path.empty()) db_path = DefaultCataloguePath();
  Catalogue catalogue;
  // A catalogue that cannot be opened exits as a usage error, which keeps it apart from a search
  // that found nothing.
  if (!catalogue.Open(db_path, false, &error)) {
    std::fprintf(stderr, "vexlo search: %s\n", error.c_str());
    return kExitUsage;
  }
  // One more than shown says whether there are more.
  const int asked = limit == 0 ? -1 : int(std::min<long>(limit, 1'000'000'000L) + 1);
  std::vector<SearchHit> hits;
  bool bad_words = false;
  if (!catalogue.Search(query.words, query.filter, asked, &hits, &error, &bad_words)) {
    // `bad_words` tells a query the index cannot read from other failures, so that the advice on
    // quoting appears only where it helps.
    if (bad_words) {
      std::fprintf(stderr,
                   "vexlo search: the words \"%s\" are not a query the full-text index can "
                   "read (%s); a phrase goes in double quotes\n",
                   query.words.c_str(), error.c_str());
    } else {
      std::fprintf(stderr, "vexlo search: %s\n", error.c_str());
    }
    return kExitUsage;
  }
  // With --limit 100, 101 hits are asked for; if all come back, `more` is set and the last is
  // dropped.
  const bool more = limit != 0 && hits.size() > size_t(limit);
  if (more) hits.resize(size_t(limit));
  if (json) {
    for (const SearchHit& h : hits) std::printf("%s\n", HitJson(h).c_str());
  } else {
    // The matches of one file together, the files in the order of their
    // best match.
    std::unordered_map<std::string, size_t> group_of;
    // These are pointers into `hits`, which must not grow or shrink from here on; the resize above
    // has to come first.
    std::vector<std::vector<const SearchHit*>> grouped;
    for (const SearchHit& h : hits) {
      // emplace adds a path only when it is new, with the index its group is about to get. Hits on
      // files A, B, A give the groups A A and B.
      auto [at, added] = group_of.emplace(h.path, grouped.size());
      if (added) grouped.emplace_back();
      grouped[at->second].push_back(&h);
    }
    for (const auto& group : grouped) {
      // A group is made together with its first hit, so front() exists. That hit supplies the kind
      // and version for the file's line.
      const SearchHit& first = *group.front();
      // TerminalText turns control characters into "?", so a line break in a name or text cannot
      // upset the list.
      std::printf("%s  (%s %s)\n", TerminalText(first.path).c_str(), first.kind.c_str(),
                  TerminalText(first.version).c_str());
      for (const SearchHit* h : group) {
        if (h->match_kind.empty()) continue;
        std::printf("    %s  (%s)\n", TerminalText(h->text).c_str(),
                    TerminalText(HitWhere(*h)).c_str());
      }
    }
    // Suggests ten times the limit, 1000 after 100. It is left out with --json, where each line of
    // the output is one object.
    if (more) std::printf("(more matches: --limit %ld shows more)\n", limit * 10);
  }
  // Cutting to the limit cannot empty the list, since `more` needs a limit of at least 1.
  // kExitPartial stands here for "nothing was found".
  return hits.empty() ? kExitPartial : kExitWhole;
}

}  // namespace vexlo
