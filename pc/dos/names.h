// DOS names: the 8.3 rules, wildcard patterns in directory entry form, and
// the DOS names (aliases included) of the entries of a host folder. No host
// calls here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/boundary.h"

namespace pc::dos::detail {

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// A character DOS takes in a file name besides letters and digits. Bytes
// above 127 are left out: host names are UTF-8 and would show as other
// characters of code page 437.
bool IsDosNameChar(char c);

// True when a host name can stand as a DOS name as it is (case aside): 1-8
// characters, optionally a period and 1-3 more, all DOS characters, and not
// a device name (CON.DWG is the console under DOS).
bool IsShortName(std::string_view name);

// The devices a file name can stand for ("NUL", "CON.TXT"), as under DOS,
// whatever the extension.
bool IsDeviceName(std::string_view name);

// A path part as a program gave it, checked and cut to 8 + 3 the way DOS
// does (LONGFILENAME.DWG is LONGFILE.DWG), in the program's own spelling.
// False for a part DOS refuses. Wildcards only when allowed.
bool CutToShortName(std::string_view part, bool wildcards, std::string* cut);

// The 11-character directory entry form: name padded to 8, extension to 3,
// upper case, "*" turned into "?" to the end of its field. "." and ".." keep
// their periods, as DOS lists them.
using FcbName = std::array<char, 11>;
FcbName ToFcbName(std::string_view name);
bool FcbMatch(const FcbName& pattern, const FcbName& name);

// The DOS names of a folder's entries, in byte order of the host names ("."
// and ".." left out). Host names that are 8.3 names keep them; of several
// that differ only in case the upper-case spelling keeps the name, then the
// lower-case one. Every other entry gets an alias NAME~N.EXT made of
// letters, digits, "_" and "-", numbered in that order and never taking a
// name another entry has.
struct NamedEntry {
  std::string host;
  std::string dos;
  FcbName fcb = {};  // `dos` in directory entry form
};

// The DOS names of one host folder for as long as the machine runs. A host
// name, once named, keeps its DOS name, and that DOS name stands for no
// other host name, also after its file has gone: a name a program holds
// never reaches another file. A name whose file has gone is only given
// again when a program creates a file by it.
struct FolderNames {
  std::unordered_map<std::string, std::string> dos_of;  // host name -> DOS name
  // DOS name -> host name; "" for a DOS name kept from reuse after its host
  // name took another name.
  std::unordered_map<std::string, std::string> host_of;
  // A fresh listing of the folder might name it otherwise: a name was
  // given after the first listing, a named file went, or an alias exists.
  bool inherited_needed = false;
  bool listed = false;  // named from a whole listing at least once
  // Counts the names given, so that a listing named before is known to be
  // out of date.
  uint64_t given = 0;
  // Alias stem -> the number below which every alias of that stem is given
  // (names.cpp, FirstFreeAlias).
  std::unordered_map<std::string, int> alias_search_from;
};

// Names the entries of a folder listing (host names as read, "." and ".."
// left out) with `names`, giving names to host names new to it by the
// rules of AssignDosNames, and returns them in byte order of host names.
std::vector<NamedEntry> NameEntries(FolderNames* names, std::vector<std::string> host_names);

// The name one new host name gets in the folder (its own name when it is an
// 8.3 name nobody has, else the first free alias), now given; a host name
// already named keeps its name.
std::string NameNewEntry(FolderNames* names, const std::string& host);

// A program created `host` by the DOS name `dos`: from now on they stand for
// each other. A host name that had `dos` loses it; a DOS name that `host`
// had is kept from reuse.
void BindName(FolderNames* names, const std::string& dos, const std::string& host);

// NameEntries on a folder named for the first time.
std::vector<NamedEntry> AssignDosNames(std::vector<std::string> host_names);

}  // namespace pc::dos::detail
