// Every real drawing and slide of the shared test data pinned by what it
// draws: the vectors it hands to the line output and the picture they make,
// each reduced to a hash, against the reviewed manifests in
// tests/golden/pictures/ (one per folder of the test data, so that the
// folders run side by side). A file whose picture changed is named, and its
// picture is written for a look, beside the independent readers' pictures of
// it where the test data has them. After a deliberate change, look at those
// pictures, then record with VEXLO_UPDATE_GOLDEN=1.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "tests/pictures/file_picture.h"
#include "tests/support/golden.h"
#include "tests/support/manifest.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using pictures_test::FileKind;
using pictures_test::FilePicture;

struct Folder {
  const char* name;  // of the test and of its manifest
  const char* path;  // in the test data
  FileKind kind;
  size_t at_least;  // files the folder holds at least
};

// The folders of the test data that the programs show. The libraries of
// slides (slb/) are not shown whole, and their slides are also in sld/.
constexpr Folder kFolders[] = {
    {"AC1_40", "dwg/AC1.40", FileKind::kDrawing, 60},
    {"AC1003", "dwg/AC1003", FileKind::kDrawing, 200},
    {"AC1004", "dwg/AC1004", FileKind::kDrawing, 2},
    {"AC1006", "dwg/AC1006", FileKind::kDrawing, 25},
    {"AC1009", "dwg/AC1009", FileKind::kDrawing, 25},
    {"AC2_10", "dwg/AC2.10", FileKind::kDrawing, 55},
    {"sld", "sld", FileKind::kSlide, 70},
};

std::string ManifestPath(const Folder& folder) {
  return std::string(VEXLO_SOURCE_DIR) + "/tests/golden/pictures/" + folder.name + ".tsv";
}

// One line of a manifest: the file, whether it was shown or refused, the
// vectors, their hash and the picture's hash.
std::string Row(const std::string& path, const FilePicture& p) {
  char hashes[64];
  std::snprintf(hashes, sizeof hashes, "%016" PRIx64 "\t%016" PRIx64, p.vector_hash,
                p.picture_hash);
  return path + "\t" + (p.opened ? "shown" : "refused") + "\t" + std::to_string(p.vectors) + "\t" +
         hashes;
}

std::string RowPath(const std::string& row) {
  return row.substr(0, row.find('\t'));
}

std::map<std::string, std::string> ReadRows(const std::string& manifest) {
  std::map<std::string, std::string> rows;
  std::ifstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') rows[RowPath(line)] = line;
  }
  return rows;
}

std::vector<std::string> FilesOf(const Folder& folder) {
  const std::string kind = folder.kind == FileKind::kDrawing ? "DWG" : "SLD";
  std::vector<std::string> files;
  for (const vexlo_test::ManifestEntry& e : vexlo_test::ReadManifest()) {
    if (e.kind == kind && e.path.starts_with(std::string(folder.path) + "/"))
      files.push_back(e.path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether a picture of the test data's reference/ folder shows the file: the
// slides' pictures are named by the slide, the other readers' by the whole
// file name after their own prefix, the original program's DXF files by the
// end of the name ("acad-dxf__libredwg__r11_entities-2d" for
// ".._r11_entities-2d.dwg").
bool ShowsFile(const std::string& reference, const fs::path& file) {
  const std::string name = file.filename().string(), stem = file.stem().string();
  if (reference == stem || reference.ends_with("__" + name)) return true;
  const size_t last = reference.rfind("__");
  return reference.starts_with("acad-dxf__") && last != std::string::npos &&
         stem.ends_with("_" + reference.substr(last + 2));
}

// The picture as drawn now, beside the independent readers' pictures of the
// same file where the test data has them.
void WriteForALook(const std::string& look_dir, const std::string& path) {
  fs::create_directories(look_dir);
  std::vector<std::string> references;
  for (const char* folder : {"/reference/png", "/reference/sld-png"}) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(vexlo_test::TestDataDir() + folder, ignored)) {
      if (ShowsFile(entry.path().stem().string(), path)) references.push_back(entry.path());
    }
  }
  std::sort(references.begin(), references.end());
  const std::string picture = look_dir + "/" + fs::path(path).stem().string() + ".png";
  std::string error;
  if (!pictures_test::WritePictureBeside(picture, references, &error))
    ADD_FAILURE() << "cannot write the picture of " << path << ": " << error;
}

void PrintTo(const Folder& folder, std::ostream* out) {
  *out << folder.path;
}

class Pictures : public ::testing::TestWithParam<Folder> {};

TEST_P(Pictures, EachFileDrawsWhatItsManifestSays) {
  VEXLO_REQUIRE_TESTDATA();
  const Folder& folder = GetParam();
  const std::vector<std::string> files = FilesOf(folder);
  ASSERT_GE(files.size(), folder.at_least) << "files of " << folder.path << " in MANIFEST.tsv";
  const std::map<std::string, std::string> pinned = ReadRows(ManifestPath(folder));
  // In the build tree, so that runs of other builds never clear each other's.
  const std::string look_dir =
      (fs::path(VEXLO_BIN_DIR).parent_path() / "tests" / "pictures-now" / folder.name).string();
  std::error_code ignored;
  fs::remove_all(look_dir, ignored);

  std::vector<std::string> rows, changed, unpinned;
  std::set<std::string> seen;
  vexlo_test::TestMachine machine;
  pictures_test::BootPictureMachine(machine);
  for (const std::string& path : files) {
    const std::string text = vexlo_test::ReadFile(vexlo_test::TestDataDir() + "/" + path);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const std::string row = Row(path, pictures_test::DrawFile(bytes, folder.kind));
    rows.push_back(row);
    seen.insert(path);
    auto it = pinned.find(path);
    if (it == pinned.end()) {
      unpinned.push_back(path);
    } else if (it->second != row) {
      changed.push_back(it->second + "\n    now " + row);
    } else {
      continue;
    }
    WriteForALook(look_dir, path);
  }
  std::vector<std::string> gone;
  for (const auto& [path, row] : pinned) {
    if (!seen.count(path)) gone.push_back(path);
  }

  if (vexlo_test::RecordingGoldens()) {
    std::ofstream out(ManifestPath(folder));
    out << "# file\tshown or refused\tvectors\tvector hash\tpicture hash\n";
    for (const std::string& row : rows) out << row << "\n";
    std::fprintf(stderr, "recorded %s (%zu files, %zu new or changed); pictures in %s\n",
                 ManifestPath(folder).c_str(), rows.size(), changed.size() + unpinned.size(),
                 look_dir.c_str());
    return;
  }
  std::string report;
  for (const std::string& c : changed) report += "  changed: " + c + "\n";
  for (const std::string& u : unpinned) report += "  not in the manifest: " + u + "\n";
  for (const std::string& g : gone)
    report += "  in the manifest, not in the test data: " + g + "\n";
  EXPECT_TRUE(report.empty()) << changed.size() << " of " << files.size() << " files of "
                              << folder.path << " draw otherwise than " << ManifestPath(folder)
                              << "\n"
                              << report << "Their pictures now are in " << look_dir
                              << ". After a deliberate change, look at them, then record with "
                                 "VEXLO_UPDATE_GOLDEN=1.";
}

INSTANTIATE_TEST_SUITE_P(RealFiles, Pictures, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<Folder>& info) {
                           return std::string(info.param.name);
                         });

// A drawing or slide in a folder that no manifest above covers would be
// pinned by nothing.
TEST(PictureManifests, CoverEveryDrawingAndSlideOfTheTestData) {
  VEXLO_REQUIRE_TESTDATA();
  size_t covered = 0, total = 0;
  for (const Folder& folder : kFolders) covered += FilesOf(folder).size();
  for (const vexlo_test::ManifestEntry& e : vexlo_test::ReadManifest()) {
    if (e.kind != "DWG" && e.kind != "SLD") continue;
    ++total;
  }
  EXPECT_EQ(covered, total);
  EXPECT_GE(total, size_t(450));
}

}  // namespace
