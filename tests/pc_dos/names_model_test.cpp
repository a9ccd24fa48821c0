// DOS names never reach another file: random sequences of listing, deleting
// (one name or several held from one listing), renaming, copying between
// folders and drives, making and removing directories, and files appearing
// behind the program's back, over long names, case twins, names that differ
// only after the sixth character and real names that look like aliases.
// After every step the host folders hold exactly what a model of the steps
// says, and every name held from a listing opens the file it was listed as
// (or is gone with it).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc::dos;

const char* const kPool[] = {
    "bridge sheet A.dwg",
    "bridge sheet B.dwg",
    "bridge sheet C.dwg",
    "bridge sheet D.dwg",
    "bridges1 old.dwg",
    "bridges2 old.dwg",
    "BRIDGE~1.DWG",
    "BRIDGE~3.DWG",
    "Plan.dwg",
    "PLAN.DWG",
    "plan.dwg",
    "House.DWG",
    "A.DWG",
    "long name.sld",
    "x.dwg",
};

// A name held from a listing: its DOS path, and the host file (relative to
// the top folder) it was listed as.
struct Held {
  std::string dos;
  std::string host;
};

class NamesModel : public DosTest {
 protected:
  // Thousands of sequences of file operations wait on a disk: they run on a
  // memory file system where the host has one.
  static void SetUpTestSuite() {
    const char* old = std::getenv("TMPDIR");
    saved_tmpdir_ = old != nullptr ? old : "";
    if (std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0)
      setenv("TMPDIR", "/dev/shm", 1);
  }
  static void TearDownTestSuite() {
    if (saved_tmpdir_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
  }
  static inline std::string saved_tmpdir_;

  void SetUp() override {
    Top().MakeDir("d");
    Boot("C=" + C("") + ";D=" + Top().File("d"));
  }

  // The host folders as the DOS drives see them: "c" and "d" with their
  // subfolders; file path (from the top) -> bytes, folders with a "/".
  std::map<std::string, std::string> Disk() const {
    std::map<std::string, std::string> disk;
    Walk("c", &disk);
    Walk("d", &disk);
    return disk;
  }
  void Walk(const std::string& relative, std::map<std::string, std::string>* disk) const {
    DIR* dir = opendir(Top().File(relative).c_str());
    ASSERT_NE(dir, nullptr) << relative;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = relative + "/" + name;
      struct stat info = {};
      stat(Top().File(path).c_str(), &info);
      if (S_ISDIR(info.st_mode)) {
        (*disk)[path + "/"] = "";
        Walk(path, disk);
      } else {
        (*disk)[path] = vexlo_test::ReadFile(Top().File(path));
      }
    }
    closedir(dir);
  }

  // The DOS folder of a model folder ("c/sub dir" -> "C:\SUBDIR~1"), by
  // the names the program holds.
  std::string DosFolder(const std::string& folder) const { return dos_folders_.at(folder); }

  void Put(const std::string& path, const std::string& bytes) {
    Top().Write(path, bytes);
    model_[path] = bytes;
  }

  // Lists a folder the way a program does and holds every name it gives.
  void List(const std::string& folder) {
    std::string pattern = DosFolder(folder) + "\\*.*";
    for (const std::string& name : Find(pattern.c_str(), kAttrDirectory)) {
      if (name == "." || name == "..") continue;
      std::string dos = DosFolder(folder) + "\\" + name;
      std::string host;
      ASSERT_EQ(DosPathToHost(dos.c_str(), &host), kOk) << dos;
      std::string relative = host.substr(Top().path().size() + 1);
      if (model_.count(relative + "/")) {
        if (!dos_folders_.count(relative)) dos_folders_[relative] = dos;
        continue;
      }
      held_.push_back({dos, relative});
    }
  }

  void Check(const std::string& step) {
    ASSERT_EQ(Disk(), model_) << "after " << step;
    for (const Held& held : held_) {
      std::string content;
      uint16_t error = ReadAll(held.dos.c_str(), &content);
      auto file = model_.find(held.host);
      if (file == model_.end()) {
        ASSERT_EQ(error, Gone(held)) << held.dos << " after " << step;
      } else {
        ASSERT_EQ(error, kOk) << held.dos << " after " << step;
        ASSERT_EQ(content, file->second) << held.dos << " after " << step;
      }
    }
  }

  static std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
  static std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

  std::vector<std::string> Folders() const {
    std::vector<std::string> folders = {"c", "d"};
    for (const auto& [path, bytes] : model_) {
      if (path.back() == '/' && dos_folders_.count(path.substr(0, path.size() - 1)))
        folders.push_back(path.substr(0, path.size() - 1));
    }
    return folders;
  }

  // What a name whose file has gone says: its folder may have gone too.
  uint16_t Gone(const Held& held) const {
    return model_.count(FolderOf(held.host) + "/") ||
                   FolderOf(held.host).find('/') == std::string::npos
               ? kFileNotFound
               : kPathNotFound;
  }

  void Delete1(const Held& held) {
    bool there = model_.count(held.host) > 0;
    ASSERT_EQ(Delete(held.dos.c_str()), there ? uint16_t(kOk) : Gone(held)) << held.dos;
    model_.erase(held.host);
  }

  void Rename1(const Held& held, const std::string& new_name) {
    std::string folder = FolderOf(held.host);
    std::string target = DosFolder(folder) + "\\" + new_name;
    uint8_t attributes = 0;
    bool taken = GetAttributes(target.c_str(), &attributes) == kOk;
    bool there = model_.count(held.host) > 0;
    uint16_t expected = !there ? Gone(held) : taken ? uint16_t(kAccessDenied) : uint16_t(kOk);
    ASSERT_EQ(Rename(held.dos.c_str(), target.c_str()), expected) << held.dos << " " << target;
    if (expected != kOk) return;
    // The name as typed, unless a host file of that spelling is there
    // under another name: then the host name the DOS name was kept for.
    std::string host;
    ASSERT_EQ(DosPathToHost(target.c_str(), &host), kOk);
    std::string relative = host.substr(Top().path().size() + 1);
    if (!model_.count(folder + "/" + new_name)) {
      EXPECT_EQ(relative, folder + "/" + new_name);
    }
    EXPECT_EQ(model_.count(relative), 0u) << relative;
    model_[relative] = model_[held.host];
    model_.erase(held.host);
    Given(target, relative);
  }

  // The program gave a file a name by creating it: a name it held for a
  // file that has gone now stands for this one, by its own doing.
  void Given(const std::string& dos, const std::string& host) {
    for (Held& held : held_) {
      if (held.dos == dos) held.host = host;
    }
    held_.push_back({dos, host});
  }

  void Copy1(const Held& held, const std::string& to_folder) {
    if (!model_.count(held.host)) {
      char name[13];
      ASSERT_EQ(CopyName(held.dos.c_str(), DosFolder(to_folder).c_str(), name), Gone(held));
      return;
    }
    char name[13];
    ASSERT_EQ(CopyName(held.dos.c_str(), (DosFolder(to_folder) + "\\").c_str(), name), kOk);
    std::string target = DosFolder(to_folder) + "\\" + name;
    uint16_t in = 0, out = 0;
    ASSERT_EQ(Open(held.dos.c_str(), kOpenRead, &in), kOk);
    ASSERT_EQ(pc::dos::Create(target.c_str(), 0, &out), kOk) << target;
    char buffer[256];
    for (;;) {
      uint16_t got = 0, put = 0;
      ASSERT_EQ(Read(in, buffer, sizeof buffer, &got), kOk);
      if (got == 0) break;
      ASSERT_EQ(Write(out, buffer, got, &put), kOk);
    }
    Close(in);
    Close(out);
    // The copy keeps its source's host name.
    std::string relative = to_folder + "/" + NameOf(held.host);
    model_[relative] = model_[held.host];
    Given(target, relative);
  }

  std::map<std::string, std::string> model_;
  std::map<std::string, std::string> dos_folders_;
  std::vector<Held> held_;
};

TEST_F(NamesModel, EveryNameStaysWithItsFileThroughRandomSequences) {
  std::mt19937 random(19);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  for (int sequence = 0; sequence < 1500; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    pc::dos::ResetDrives();
    std::filesystem::remove_all(C(""));
    std::filesystem::remove_all(Top().File("d"));
    Top().MakeDir("c");
    Top().MakeDir("d");
    Boot("C=" + C("") + ";D=" + Top().File("d"));
    model_ = {{"c/sub dir one/", ""}};
    Top().MakeDir("c/sub dir one");
    dos_folders_ = {{"c", "C:"}, {"d", "D:"}};
    held_.clear();
    int serial = 0;
    auto content = [&] {
      return "file " + std::to_string(sequence) + "." + std::to_string(serial++);
    };
    for (const std::string folder : {"c", "c/sub dir one", "d"}) {
      for (const char* name : kPool) {
        if (pick(3) == 0) Put(folder + "/" + name, content());
      }
    }
    List("c");
    int renames = 0;
    for (int step = 0; step < 25; ++step) {
      std::vector<std::string> folders = Folders();
      int op = int(pick(10));
      std::string what;
      if (op <= 1 || held_.empty()) {
        std::string folder = folders[pick(folders.size())];
        what = "list " + folder;
        List(folder);
      } else if (op == 2) {
        // Several names of one listing, deleted one after the other.
        what = "delete several";
        size_t first = pick(held_.size());
        for (size_t i = first; i < held_.size() && i < first + 3; i += 1 + pick(2)) {
          Delete1(held_[i]);
        }
      } else if (op == 3) {
        const Held held = held_[pick(held_.size())];
        what = "delete " + held.dos;
        Delete1(held);
      } else if (op == 4) {
        const char* targets[] = {"BRIDGE~2.DWG", "PLAN.DWG", "BRIDGE~1.DWG", "A.DWG"};
        std::string new_name =
            pick(3) == 0 ? targets[pick(4)] : "R" + std::to_string(renames++) + ".DWG";
        const Held held = held_[pick(held_.size())];
        what = "rename " + held.dos + " to " + new_name;
        Rename1(held, new_name);
      } else if (op <= 6) {
        const Held held = held_[pick(held_.size())];
        std::string to = folders[pick(folders.size())];
        if (to == FolderOf(held.host)) continue;
        what = "copy " + held.dos + " to " + to;
        Copy1(held, to);
      } else if (op == 7) {
        std::string folder = folders[pick(folders.size())];
        std::string name = "NEW" + std::to_string(step);
        what = "make directory " + name;
        ASSERT_EQ(MakeDirectory((DosFolder(folder) + "\\" + name).c_str()), kOk);
        model_[folder + "/" + name + "/"] = "";
        dos_folders_[folder + "/" + name] = DosFolder(folder) + "\\" + name;
      } else if (op == 8) {
        std::string folder = folders[pick(folders.size())];
        if (folder == "c" || folder == "d") continue;
        bool empty = true;
        for (const auto& [path, bytes] : model_)
          empty = empty && !(path.size() > folder.size() + 1 && path.rfind(folder + "/", 0) == 0);
        what = "remove directory " + folder;
        ASSERT_EQ(RemoveDirectory(DosFolder(folder).c_str()), empty ? kOk : kAccessDenied);
        if (empty) model_.erase(folder + "/");
      } else {
        // A file made behind the program's back, in another terminal.
        std::string folder = folders[pick(folders.size())];
        std::string name = kPool[pick(std::size(kPool))];
        if (model_.count(folder + "/" + name)) continue;
        what = "host makes " + folder + "/" + name;
        Put(folder + "/" + name, content());
      }
      Check(what);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace dos_test
