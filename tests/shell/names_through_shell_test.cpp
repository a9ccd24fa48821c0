// The file manager on long host names, driven through its key loops as a
// user drives it: random sequences of moving, tagging, deleting tagged or
// single files, renaming, copying to another drive and into a subfolder,
// and making and removing a directory, over long names, case twins, names
// that differ only after the sixth character and real names that look like
// aliases. After every command the host folders hold what a model of the
// commands says, and every name the lists have shown opens the file it was
// listed as (or is gone with it).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pc/core/key_script.h"
#include "pc/core/machine.h"
#include "pc/dos/drives.h"
#include "pc/dos/files.h"
#include "tests/support/machine.h"
#include "tests/support/test_support.h"
#include "vexloadi/shell/file_list.h"
#include "vexloadi/shell/shell.h"
#include "vexloadi/shell/tree.h"
#include "vexloadi/startup/program_state.h"

using namespace vexloadi;

namespace {

const char* const kPool[] = {
    "bridge sheet A.dwg", "bridge sheet B.dwg", "bridge sheet C.dwg", "bridge sheet D.dwg",
    "bridges1 old.dwg",   "bridges2 old.dwg",   "BRIDGE~1.DWG",       "BRIDGE~3.DWG",
    "Plan.dwg",           "PLAN.DWG",           "plan.dwg",           "House.DWG",
};

std::vector<uint16_t> KeyWords(const std::string& script) {
  std::vector<pc::ScriptItem> items;
  std::string error;
  EXPECT_TRUE(pc::ParseKeyScript(script, "", &items, &error)) << error;
  std::vector<uint16_t> words;
  for (const pc::ScriptItem& item : items) words.push_back(item.key);
  return words;
}

// The user: looks at the lists when the shell waits, checks the disk
// against the model, chooses the next command and types it one key at a
// time, as a person does (the shell empties the keyboard before a
// question).
class User : public pc::FrontEnd {
 public:
  User(const vexlo_test::TempDir& top, uint32_t seed) : top_(top), random_(seed) {}

  void Idle() override {
    if (failed_) return Type("x");
    if (!keys_.empty()) {
      pc::TheMachine().PushKey(keys_.front());
      keys_.erase(keys_.begin());
      return;
    }
    Check();
    if (failed_ || ++commands_ > 15) return Type("x");
    Next();
  }

  std::map<std::string, std::string> model;
  bool failed_ = false;
  std::string failure;
  int commands_ = 0;

 private:
  void Type(const std::string& script) {
    for (uint16_t key : KeyWords(script)) keys_.push_back(key);
    if (!keys_.empty()) {
      pc::TheMachine().PushKey(keys_.front());
      keys_.erase(keys_.begin());
    }
  }

  size_t Pick(size_t n) { return size_t(random_() % n); }

  // The DOS path of a node's directory, with a trailing backslash.
  static std::string NodeDosPath(const DirNode* node) {
    std::vector<std::string> names;
    for (const DirNode* n = node; n != nullptr && n->depth > 0;) {
      char name[13];
      NodeName(n, name);
      names.insert(names.begin(), name);
      const DirNode* parent = n->previous;
      while (parent != nullptr && parent->depth >= n->depth) parent = parent->previous;
      n = parent;
    }
    std::string path = "C:\\";
    for (const std::string& name : names) path += name + "\\";
    return path;
  }

  std::string HostOf(const std::string& dos) {
    auto held = held_.find(dos);
    if (held != held_.end()) return held->second;
    std::string host;
    if (pc::dos::DosPathToHost(dos.c_str(), &host) != pc::dos::kOk) return "";
    host = host.substr(top_.path().size() + 1);
    held_[dos] = host;
    return host;
  }

  std::string EntryDosPath(const DirNode* node, const FileEntry* entry) {
    char name[13];
    EntryFileName(entry, name);
    return NodeDosPath(node) + name;
  }

  void Fail(const std::string& what) {
    failed_ = true;
    failure = what + " after " + last_;
  }

  std::map<std::string, std::string> Disk() const {
    std::map<std::string, std::string> disk;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top_.path())) {
      std::string path = entry.path().string().substr(top_.path().size() + 1);
      if (path.rfind("z", 0) == 0) continue;
      if (entry.is_directory())
        disk[path + "/"] = "";
      else
        disk[path] = vexlo_test::ReadFile(entry.path().string());
    }
    return disk;
  }

  void Check() {
    if (Disk() != model) return Fail("the disk differs from the model");
    // Every name the lists show is held from now on.
    for (const DirNode* node = Tree.root; node != nullptr; node = node->next) {
      for (FileEntry* e = FirstFile(node->files); e != nullptr; e = NextFile(e))
        HostOf(EntryDosPath(node, e));
    }
    for (const auto& [dos, host] : held_) {
      uint16_t handle = 0;
      uint16_t error = pc::dos::Open(dos.c_str(), pc::dos::kOpenRead, &handle);
      auto file = model.find(host);
      if (file == model.end()) {
        if (error != pc::dos::kFileNotFound)
          return Fail(dos + " opens, its file " + host + " gone");
        continue;
      }
      if (error != pc::dos::kOk) return Fail(dos + " does not open " + host);
      std::string content;
      char buffer[512];
      uint16_t done = 0;
      do {
        pc::dos::Read(handle, buffer, sizeof buffer, &done);
        content.append(buffer, done);
      } while (done == sizeof buffer);
      pc::dos::Close(handle);
      if (content != file->second) return Fail(dos + " opens another file than " + host);
    }
  }

  void Next() {
    DirNode* node = Tree.current_node;
    in_files_ = in_files_ && node == Tree.root && node->files != nullptr;
    if (!in_files_) {
      if (!pending_dir_.empty()) {
        // The new directory is the root's first child: down to it, delete.
        model.erase("c/" + pending_dir_ + "/");
        last_ = "remove directory " + pending_dir_;
        pending_dir_.clear();
        return Type("{Down}dy");
      }
      if (Tree.root->files == nullptr) return Type("x");
      if (Pick(3) == 0) {
        std::string name = "NEW" + std::to_string(commands_);
        model["c/" + name + "/"] = "";
        pending_dir_ = name;
        last_ = "make directory " + name;
        return Type("m" + name + "{Enter}");
      }
      in_files_ = true;
      last_ = "into the files";
      return Type("{Enter}");
    }
    FileEntry* current = FileList.CurrentFile;
    std::string dos = EntryDosPath(node, current);
    std::string host = HostOf(dos);
    std::string name = host.substr(host.rfind('/') + 1);
    switch (Pick(10)) {
      case 0:
        last_ = "down";
        return Type("{Down}");
      case 9:
        last_ = "back to the tree";
        in_files_ = false;
        return Type("{Enter}");
      case 1:
        last_ = "up";
        return Type("{Up}");
      case 2:
      case 3:
        last_ = "tag " + dos;
        return Type("t");
      case 4: {
        last_ = "delete the tagged files";
        bool any = false;
        for (FileEntry* e = FirstFile(node->files); e != nullptr; e = NextFile(e)) {
          if (!e->tagged) continue;
          model.erase(HostOf(EntryDosPath(node, e)));
          any = true;
        }
        if (!any) return Type("{Down}");
        return Type("{Ctrl-D}n");
      }
      case 5:
        last_ = "delete " + dos;
        model.erase(host);
        return Type("dy");
      case 6: {
        std::string new_name = "R" + std::to_string(renames_++) + ".DWG";
        last_ = "rename " + dos + " to " + new_name;
        model["c/" + new_name] = model[host];
        model.erase(host);
        return Type("r" + new_name + "{Enter}");
      }
      default: {
        // To the other drive or into the subfolder: the copy keeps the
        // host name, and replacing a file of that name is asked first.
        bool to_d = Pick(2) == 0;
        std::string folder = to_d ? "d/" : "c/sub dir one/";
        last_ = "copy " + dos + " to " + folder;
        bool exists = model.count(folder + name) > 0;
        model[folder + name] = model[host];
        return Type(std::string("c{Bksp}{Bksp}{Bksp}") + (to_d ? "D:\\" : "C:\\SUBDIR~1") +
                    "{Enter}" + (exists ? "y" : ""));
      }
    }
  }

  const vexlo_test::TempDir& top_;
  std::mt19937 random_;
  std::vector<uint16_t> keys_;
  std::map<std::string, std::string> held_;
  std::string last_ = "the start";
  std::string pending_dir_;
  bool in_files_ = false;
  int renames_ = 0;
};

TEST(NamesThroughTheShell, EveryCommandActsOnTheFileItsLineShows) {
  std::mt19937 random(1919);
  for (int sequence = 0; sequence < 300; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    vexlo_test::TempDir top;
    auto user_front = std::make_unique<User>(top, uint32_t(random()));
    User* user = user_front.get();
    int serial = 0;
    for (const std::string folder : {"c", "c/sub dir one", "d"}) {
      top.MakeDir(folder);
      user->model[folder + "/"] = "";
      for (const char* name : kPool) {
        if (random() % 3 != 0) continue;
        std::string bytes = "AC1009 " + std::to_string(serial++);
        top.Write(folder + "/" + name, bytes);
        user->model[folder + "/" + name] = bytes;
      }
    }
    top.MakeDir("z");
    pc::Settings settings;
    settings.start_dir = top.File("c");
    settings.program_dir = top.File("z");
    settings.drives = "C=" + top.File("c") + ";D=" + top.File("d");
    vexlo_test::TestMachine machine(
        {.settings = settings, .front = std::move(user_front), .map_drives = true});
    ResetProgramState();
    EXPECT_EQ(ShellCycle(nullptr), 0);
    ASSERT_FALSE(user->failed_) << user->failure;
  }
}

}  // namespace
