// DOS names: the 8.3 rules, wildcard patterns in directory entry form, and
// the DOS names (aliases included) of the entries of a host folder. No host
// calls here.
#pragma once

#include <array>
#include <string>
#include <string_view>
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
std::vector<NamedEntry> AssignDosNames(std::vector<std::string> host_names);

}  // namespace pc::dos::detail
