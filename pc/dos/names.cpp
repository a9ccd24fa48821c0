#include "pc/dos/names.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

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

std::string MakeAlias(std::string_view host_name, int number) {
  std::string_view rest = host_name;
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  std::string_view base = rest, extension;
  size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    base = rest.substr(0, dot);
    extension = rest.substr(dot + 1);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "~%d", number);
  std::string alias = AliasChars(base, kBaseLength - std::string_view(tail).size());
  if (alias.empty()) alias = "_";
  alias += tail;
  std::string ext = AliasChars(extension, kExtensionLength);
  if (!ext.empty()) alias += "." + ext;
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
  std::string base = UpperAscii(name.substr(0, name.find('.')));
  return base == "CON" || base == "NUL";
}

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > kBaseLength) return false;
  if (dot != std::string_view::npos) {
    std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > kExtensionLength) return false;
    if (extension.find('.') != std::string_view::npos) return false;
  }
  for (char c : name) {
    if (c != '.' && !IsDosNameChar(c)) return false;
  }
  return !IsDeviceName(base);
}

bool CutToShortName(std::string_view part, bool wildcards, std::string* cut) {
  size_t dot = part.find('.');
  std::string_view base = part.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return false;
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
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

std::vector<NamedEntry> AssignDosNames(std::vector<std::string> host_names) {
  std::sort(host_names.begin(), host_names.end());
  host_names.erase(std::unique(host_names.begin(), host_names.end()), host_names.end());
  std::vector<NamedEntry> entries;
  entries.reserve(host_names.size());
  for (std::string& host : host_names) {
    if (host == "." || host == "..") continue;
    entries.push_back({std::move(host), std::string()});
  }

  // 8.3 names first, so that no alias takes a name a real entry has.
  auto rank = [](const std::string& host) {
    return host == UpperAscii(host) ? 0 : host == LowerAscii(host) ? 1 : 2;
  };
  std::map<std::string, size_t> owner;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& host = entries[i].host;
    if (!IsShortName(host)) continue;
    auto [it, fresh] = owner.emplace(UpperAscii(host), i);
    if (!fresh && rank(host) < rank(entries[it->second].host)) it->second = i;
  }
  std::set<std::string> taken;
  for (const auto& [upper, index] : owner) {
    entries[index].dos = upper;
    taken.insert(upper);
  }
  for (NamedEntry& entry : entries) {
    if (!entry.dos.empty()) continue;
    for (int number = 1;; ++number) {
      std::string alias = MakeAlias(entry.host, number);
      if (taken.insert(alias).second) {
        entry.dos = std::move(alias);
        break;
      }
    }
  }
  return entries;
}

}  // namespace pc::dos::detail
