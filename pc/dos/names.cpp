#include "pc/dos/names.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pc::dos::detail {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Alias characters are the ones anybody can type at any prompt and in any
// name field: letters, digits, "_" and "-". Spaces and periods drop out;
// anything else (a UTF-8 character counts once) becomes "_".
std::string AliasChars(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80 && c < 0xC0) continue;  // inside a UTF-8 character
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += char(c);
    } else if (c >= 'a' && c <= 'z') {
      out += Upper(char(c));
    } else {
      out += '_';
    }
  }
  return out;
}

// What an alias of a host name is made of: the first six characters of its
// base (leading periods left out) and its extension, in alias characters,
// and the base as the host has it, for numbers too long for those six.
struct AliasParts {
  std::string stem;
  std::string extension;
  std::string_view host_base;
};

AliasParts AliasPartsOf(std::string_view host_name) {
  std::string_view rest = host_name;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  std::string_view base = rest, extension;
  size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    base = rest.substr(0, dot);
    extension = rest.substr(dot + 1);
  }
  return {AliasChars(base, kBaseLength - 2), AliasChars(extension, kExtensionLength), base};
}

// NAME~N.EXT: as much of the base as leaves room for "~N" in eight
// characters ("_" when none), the number and the extension.
std::string MakeAlias(const AliasParts& parts, int number) {
  char tail[16];
  tail[0] = '~';
  auto [end, error] = std::to_chars(tail + 1, tail + sizeof tail, number);
  size_t tail_length = size_t(end - tail);
  std::string alias;
  // A number too long for the eight characters leaves the base whole.
  if (tail_length <= kBaseLength)
    alias.assign(parts.stem, 0, kBaseLength - tail_length);
  else
    alias = AliasChars(parts.host_base, parts.host_base.size());
  if (alias.empty()) alias = "_";
  alias.append(tail, tail_length);
  if (!parts.extension.empty()) {
    alias += '.';
    alias += parts.extension;
  }
  return alias;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  auto is = [base](const char* device) {
    for (size_t i = 0; i < 3; ++i) {
      if (Upper(base[i]) != device[i]) return false;
    }
    return true;
  };
  // The length test must come first, since `is` reads three characters without checking that they
  // exist.
  return base.size() == 3 && (is("CON") || is("NUL"));
}

namespace {

constexpr std::array<bool, 256> kDosNameChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c) {
    chars[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }
  for (char c : std::string_view("!#$%&'()-@^_`{}~")) chars[uint8_t(c)] = true;
  return chars;
}();

}  // namespace

bool IsDosNameChar(char c) {
  // The cast keeps the index in 0-255 where char is signed; a UTF-8 byte would otherwise index
  // below the table.
  return kDosNameChars[uint8_t(c)];
}

bool IsShortName(std::string_view name) {
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') {
      if (dot != std::string_view::npos) return false;
      dot = i;
    } else if (!IsDosNameChar(name[i])) {
      return false;
    }
  }
  size_t base = dot == std::string_view::npos ? name.size() : dot;
  // A leading period gives an empty base, so host names such as ".profile" fail here and end up
  // with an alias.
  if (base == 0 || base > kBaseLength) return false;
  if (dot != std::string_view::npos) {
    size_t extension = name.size() - dot - 1;
    if (extension == 0 || extension > kExtensionLength) return false;
  }
  return !IsDeviceName(name.substr(0, base));
}

bool CutToShortName(std::string_view part, bool wildcards, std::string* cut) {
  size_t dot = part.find('.');
  std::string_view base = part.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  // A second period is refused, but a trailing one is not: "PLAN." has an empty extension and is
  // cut to "PLAN".
  if (base.empty() || extension.find('.') != std::string_view::npos) return false;
  // The whole part is checked before cutting, so a bad character beyond the eighth still refuses
  // the name. `*cut` is left untouched on refusal.
  for (char c : part) {
    if (c == '.' || IsDosNameChar(c)) continue;
    if (wildcards && (c == '*' || c == '?')) continue;
    return false;
  }
  std::string out(base.substr(0, kBaseLength));
  if (!extension.empty()) out += "." + std::string(extension.substr(0, kExtensionLength));
  *cut = std::move(out);
  return true;
}

FcbName ToFcbName(std::string_view name) {
  FcbName fcb;
  fcb.fill(' ');
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) fcb[i] = '.';
    return fcb;
  }
  size_t dot = name.find('.');
  auto fill = [&fcb](std::string_view part, size_t first, size_t length) {
    for (size_t i = 0; i < length && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < length; ++j) fcb[first + j] = '?';
        return;
      }
      fcb[first + i] = Upper(part[i]);
    }
  };
  fill(name.substr(0, dot), 0, kBaseLength);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), kBaseLength, kExtensionLength);
  return fcb;
}

bool FcbMatch(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "?" also matches the padding blank, so "PLAN?.DWG" finds PLAN.DWG as well as PLAN1.DWG.
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

namespace {

bool IsBound(const FolderNames& names, const std::string& dos) {
  return names.host_of.find(dos) != names.host_of.end();
}

void Bind(FolderNames* names, const std::string& dos, const std::string& host) {
  ++names->given;
  names->dos_of[host] = dos;
  names->host_of[dos] = host;
  if (dos != host || names->listed) names->inherited_needed = true;
}

// The first alias of `host` that no entry has. The aliases of one stem
// (what of the base a number of up to seven digits leaves room for, and the
// extension) are the same for every host name of that stem, and a name
// given stays given; so a search goes on from where the last one of its
// stem ended, and a folder of many names alike is named in linear time.
std::string FirstFreeAlias(FolderNames* names, const std::string& host) {
  constexpr int kStemNumbers = 10000000;  // the numbers the stem holds for
  const AliasParts parts = AliasPartsOf(host);
  int& first_free = names->alias_search_from[parts.stem + '.' + parts.extension];
  for (int number = std::max(first_free, 1);; ++number) {
    std::string alias = MakeAlias(parts, number);
    if (IsBound(*names, alias)) continue;
    if (number < kStemNumbers) first_free = number;
    return alias;
  }
}

}  // namespace

std::vector<NamedEntry> NameEntries(FolderNames* names, std::vector<std::string> host_names) {
  // Sorted by pointer: cheaper to move than the names.
  std::vector<std::string*> sorted;
  sorted.reserve(host_names.size());
  for (std::string& host : host_names) sorted.push_back(&host);
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  std::vector<NamedEntry> entries;
  entries.reserve(host_names.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    std::string& host = *sorted[i];
    if (i + 1 < sorted.size() && host == *sorted[i + 1]) continue;
    if (host == "." || host == "..") continue;
    entries.push_back({std::move(host), std::string(), {}});
  }

  // Named before: the same name again.
  size_t named = 0;
  for (NamedEntry& entry : entries) {
    auto known = names->dos_of.find(entry.host);
    if (known == names->dos_of.end()) continue;
    entry.dos = known->second;
    ++named;
  }
  // A named file that has gone makes this folder's names differ from what a
  // fresh listing would give.
  if (named < names->dos_of.size()) names->inherited_needed = true;

  if (named < entries.size()) {
    // 8.3 names first, so that no alias takes a name a real entry has. Of
    // the spellings of one name, upper case wins, then lower case, then the
    // first in byte order.
    struct Claim {
      std::string dos;
      int rank = 0;
      size_t index = 0;
    };
    std::vector<Claim> claims;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& host = entries[i].host;
      if (!entries[i].dos.empty() || !IsShortName(host)) continue;
      bool has_lower =
          std::any_of(host.begin(), host.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      bool has_upper =
          std::any_of(host.begin(), host.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
      claims.push_back({UpperAscii(host), !has_lower ? 0 : !has_upper ? 1 : 2, i});
    }
    auto claim_order = [](const Claim& a, const Claim& b) {
      int order = a.dos.compare(b.dos);
      if (order != 0) return order < 0;
      return a.rank != b.rank ? a.rank < b.rank : a.index < b.index;
    };
    if (!std::is_sorted(claims.begin(), claims.end(), claim_order)) {
      std::sort(claims.begin(), claims.end(), claim_order);
    }
    for (Claim& claim : claims) {
      if (IsBound(*names, claim.dos)) continue;
      NamedEntry& entry = entries[claim.index];
      Bind(names, claim.dos, entry.host);
      entry.dos = std::move(claim.dos);
    }
    // Aliases in byte order of the host names.
    for (NamedEntry& entry : entries) {
      if (!entry.dos.empty()) continue;
      entry.dos = FirstFreeAlias(names, entry.host);
      Bind(names, entry.dos, entry.host);
    }
  }
  names->listed = true;
  for (NamedEntry& entry : entries) entry.fcb = ToFcbName(entry.dos);
  return entries;
}

std::string NameNewEntry(FolderNames* names, const std::string& host) {
  auto known = names->dos_of.find(host);
  if (known != names->dos_of.end()) return known->second;
  std::string dos = UpperAscii(host);
  if (!IsShortName(host) || IsBound(*names, dos)) dos = FirstFreeAlias(names, host);
  Bind(names, dos, host);
  return dos;
}

void BindName(FolderNames* names, const std::string& dos, const std::string& host) {
  auto had = names->host_of.find(dos);
  if (had != names->host_of.end() && had->second != host) names->dos_of.erase(had->second);
  auto old = names->dos_of.find(host);
  if (old != names->dos_of.end() && old->second != dos) names->host_of[old->second] = "";
  Bind(names, dos, host);
  names->inherited_needed = true;
}

std::vector<NamedEntry> AssignDosNames(std::vector<std::string> host_names) {
  FolderNames names;
  return NameEntries(&names, std::move(host_names));
}

}  // namespace pc::dos::detail
