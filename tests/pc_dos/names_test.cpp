// The 8.3 name rules: DOS names of host folders, aliases, cutting and
// wildcard matching.
#include "pc/dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using pc::dos::detail::AssignDosNames;
using pc::dos::detail::CutToShortName;
using pc::dos::detail::FcbMatch;
using pc::dos::detail::IsDosNameChar;
using pc::dos::detail::IsShortName;
using pc::dos::detail::ToFcbName;

// Runs AssignDosNames and keys its result by host name, so a check can look up one entry or
// compare a whole folder without caring in which order the entries came back.
std::map<std::string, std::string> DosNames(const std::vector<std::string>& host_names) {
  std::map<std::string, std::string> names;
  for (const auto& entry : AssignDosNames(host_names)) names[entry.host] = entry.dos;
  return names;
}

TEST(DosNames, ShortNamesKeepTheirNameAndOthersGetAliases) {
  struct Case {
    std::vector<std::string> folder;
    std::map<std::string, std::string> expected;
  };
  // Aliases are numbered in host name order, not listing order: "LongFileName.dwg" comes second in
  // its folder but gets ~1, because "." sorts before "B". Blanks and all dots but the last drop
  // out of the base, so "x.tar.gz" gives XTAR~1.GZ, and the two Japanese characters give one "_"
  // each, not one for each of their six bytes.
  const Case cases[] = {
      {{"plan.dwg", "README", "a1$_~.x"},
       {{"plan.dwg", "PLAN.DWG"}, {"README", "README"}, {"a1$_~.x", "A1$_~.X"}}},
      {{"LongFileNameB.dwg", "LongFileName.dwg"},
       {{"LongFileName.dwg", "LONGFI~1.DWG"}, {"LongFileNameB.dwg", "LONGFI~2.DWG"}}},
      // Characters DOS cannot take become "_", so the alias can be typed.
      {{"a[b].dwg", "plan 2.dwg", "x+y=z.sld"},
       {{"a[b].dwg", "A_B_~1.DWG"}, {"plan 2.dwg", "PLAN2~1.DWG"}, {"x+y=z.sld", "X_Y_Z~1.SLD"}}},
      {{"\xE6\x97\xA5\xE6\x9C\xAC.dwg"}, {{"\xE6\x97\xA5\xE6\x9C\xAC.dwg", "__~1.DWG"}}},
      {{".hidden", "x.tar.gz", "README.", "con.dwg", "nul"},
       {{".hidden", "HIDDEN~1"},
        {"x.tar.gz", "XTAR~1.GZ"},
        {"README.", "README~1"},
        {"con.dwg", "CON~1.DWG"},
        {"nul", "NUL~1"}}},
      // Names that differ only in case: upper case first, then lower case.
      {{"Plan.dwg", "plan.dwg", "PLAN.DWG"},
       {{"PLAN.DWG", "PLAN.DWG"}, {"Plan.dwg", "PLAN~1.DWG"}, {"plan.dwg", "PLAN~2.DWG"}}},
      {{"Plan.dwg", "plan.dwg"}, {{"plan.dwg", "PLAN.DWG"}, {"Plan.dwg", "PLAN~1.DWG"}}},
      // An alias never takes a name that a host file has.
      {{"longnamed.dwg", "longna~1.dwg"},
       {{"longna~1.dwg", "LONGNA~1.DWG"}, {"longnamed.dwg", "LONGNA~2.DWG"}}},
  };
  // Comparing whole maps also fails on a missing or an extra entry, not just on a wrong alias.
  for (const Case& c : cases) EXPECT_EQ(DosNames(c.folder), c.expected);
}

TEST(DosNames, AliasesAreUniqueTypeableAndIndependentOfListingOrder) {
  std::vector<std::string> folder;
  for (int i = 0; i < 30; ++i) folder.push_back("Drawing of floor " + std::to_string(i) + ".dwg");
  // Names with little or nothing DOS can use: dots alone, control characters, an extension that is
  // too long, and a pair that differs only in case.
  for (const char* name : {"[x]", "a.b.c.d", "...", ".", "~", "a\tb", "\x01\x7f", "x.verylongext",
                           "UPPER.DWG", "upper.dwg", "\xC3\xA4rger.sld"}) {
    folder.push_back(name);
  }
  auto names = DosNames(folder);
  std::set<std::string> seen;
  for (const auto& [host, dos] : names) {
    EXPECT_TRUE(IsShortName(dos)) << host << " -> " << dos;
    for (char c : dos) {
      bool typeable =
          (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || IsDosNameChar(c);
      EXPECT_TRUE(typeable) << host << " -> " << dos;
    }
    EXPECT_TRUE(seen.insert(dos).second) << "two entries named " << dos;
  }
  // Numbered in host name order: "floor 0", "floor 1", "floor 10", ... "floor 9".
  EXPECT_EQ(names["Drawing of floor 0.dwg"], "DRAWIN~1.DWG");
  // "floor 9" sorts last of the thirty. "~30" takes three of the eight base characters, so the
  // stem shrinks from DRAWIN to DRAWI.
  EXPECT_EQ(names["Drawing of floor 9.dwg"], "DRAWI~30.DWG");
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(folder.begin(), folder.end(), random);
    // Each round shuffles the already shuffled list further, and the whole map must still equal
    // the one from the first order.
    EXPECT_EQ(DosNames(folder), names);
  }
}

// Aliases of one stem go on being numbered past nine (the base then gives
// up a character to the number), around real names that look like aliases,
// between stems that meet once their numbers are long, and for entries
// named after the listing.
TEST(DosNames, AliasNumbersGoOnFromTheLastOfTheirStem) {
  using pc::dos::detail::FolderNames;
  using pc::dos::detail::NameEntries;
  using pc::dos::detail::NameNewEntry;
  // A real file that already holds number 11 of the stem LONGN, which the two-digit aliases below
  // have to step over.
  std::vector<std::string> folder = {"LONGN~11.DWG"};
  // The leading zero makes byte order agree with number order; without it "a10" would sort before
  // "a2" and the expected numbers would shift.
  auto two_digits = [](int i) { return std::string(i < 10 ? "0" : "") + std::to_string(i); };
  for (int i = 0; i < 12; ++i) folder.push_back("longname a" + two_digits(i) + ".dwg");
  for (int i = 0; i < 11; ++i) folder.push_back("longnc c" + two_digits(i) + ".dwg");
  FolderNames names;
  std::map<std::string, std::string> given;
  // NameEntries also fills names, and the NameNewEntry calls further down go on from that state,
  // so they must come after it.
  for (const auto& entry : NameEntries(&names, folder)) given[entry.host] = entry.dos;
  EXPECT_EQ(given["LONGN~11.DWG"], "LONGN~11.DWG");
  EXPECT_EQ(given["longname a00.dwg"], "LONGNA~1.DWG");
  EXPECT_EQ(given["longname a08.dwg"], "LONGNA~9.DWG");
  EXPECT_EQ(given["longname a09.dwg"], "LONGN~10.DWG");
  // The tenth name took 10 and the real file holds 11, so the eleventh gets 12.
  EXPECT_EQ(given["longname a10.dwg"], "LONGN~12.DWG");
  EXPECT_EQ(given["longname a11.dwg"], "LONGN~13.DWG");
  EXPECT_EQ(given["longnc c08.dwg"], "LONGNC~9.DWG");
  // With two digits LONGNC is cut to LONGN as well, where 10 to 13 are gone, so this tenth name
  // gets 14.
  EXPECT_EQ(given["longnc c09.dwg"], "LONGN~14.DWG");
  EXPECT_EQ(given["longnc c10.dwg"], "LONGN~15.DWG");
  EXPECT_EQ(NameNewEntry(&names, "longname z.dwg"), "LONGN~16.DWG");
  EXPECT_EQ(NameNewEntry(&names, "longnc zz.dwg"), "LONGN~17.DWG");
  // Another extension makes another DOS name, so numbering starts again at 1.
  EXPECT_EQ(NameNewEntry(&names, "longname a.sld"), "LONGNA~1.SLD");
  // A host name that already has an alias gets the same one back, not a new number.
  EXPECT_EQ(NameNewEntry(&names, "longname a00.dwg"), "LONGNA~1.DWG");

  // A folder of twenty thousand names alike: every alias its own, down to
  // two characters of the base.
  std::vector<std::string> sheets;
  for (int i = 0; i < 20000; ++i) {
    std::string number = std::to_string(i);
    // Padding to five digits keeps the sheets in number order; the largest, 19999, just fits, so
    // the subtraction cannot wrap.
    sheets.push_back("drawing sheet " + std::string(5 - number.size(), '0') + number + ".dwg");
  }
  auto named = DosNames(sheets);
  std::set<std::string> seen;
  for (const auto& [host, dos] : named) EXPECT_TRUE(seen.insert(dos).second) << dos;
  // Sheet 00099 is the hundredth name, and "~100" leaves four characters of the base.
  EXPECT_EQ(named["drawing sheet 00099.dwg"], "DRAW~100.DWG");
  EXPECT_EQ(named["drawing sheet 19999.dwg"], "DR~20000.DWG");
}

TEST(DosNames, PathPartsAreCutAsDosCutsThem) {
  struct Case {
    const char* part;
    bool wildcards;
    const char* cut;  // null: refused
  };
  // The base is cut to eight characters and the extension to three, with case kept. A second dot,
  // an empty base, or a blank or bracket is refused rather than mended.
  const Case cases[] = {
      {"LONGFILENAME.DWG", false, "LONGFILE.DWG"},
      {"plan.dwgx", false, "plan.dwg"},
      {"PLAN.", false, "PLAN"},
      {"vexlo-a.scr", false, "vexlo-a.scr"},
      {"*.DWG", true, "*.DWG"},
      {"*.DWG", false, nullptr},
      {"A.B.C", false, nullptr},
      {".DWG", false, nullptr},
      {"A B", false, nullptr},
      {"A[1]", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string cut;
    bool ok = CutToShortName(c.part, c.wildcards, &cut);
    EXPECT_EQ(ok, c.cut != nullptr) << c.part;
    // EXPECT_EQ goes on after a failure, so the null check keeps a part wrongly accepted from
    // being compared with a null pointer.
    if (ok && c.cut != nullptr) {
      EXPECT_EQ(cut, c.cut) << c.part;
    }
  }
}

TEST(DosNames, WildcardsMatchLikeDirectoryEntries) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A "?" also matches the blank past the end of a name, so "A?" finds "A". A "*" fills only its
  // own field: alone it leaves the extension empty, and so finds README but not PLAN.DWG.
  const Case cases[] = {
      {"*.DWG", "PLAN.DWG", true},
      {"*.dwg", "PLAN.DWG", true},
      {"*.DWG", "PLAN.SLD", false},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "PLAN.DWG", false},
      {"P?AN.*", "PLAN.SLD", true},
      {"PL*X.DWG", "PLAN.DWG", true},  // "*" ends the field
      {"PLAN", "PLAN.DWG", false},
      {"PLAN.DWG", "PLAN.DWG", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.DWG", "..", false},
      {"????????.???", "AB.C", true},
      {"A?", "A", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FcbMatch(ToFcbName(c.pattern), ToFcbName(c.name)), c.match)
        << c.pattern << " " << c.name;
  }
}

}  // namespace
