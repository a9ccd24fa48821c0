#include "fuzz/key_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/core/program.h"
#include "vexloadi/startup/program_state.h"
#include "vexloadi/startup/startup.h"

namespace fuzz_target {
namespace {

// What one byte types: the keys of the viewer's commands, its dialogs and
// the file manager's, the two buttons, and moves of the pointer both ways.
constexpr const char* kItems[] = {
    "{Enter}",
    "{Esc}",
    "{Up}",
    "{Down}",
    "{Left}",
    "{Right}",
    "{Home}",
    "{End}",
    "{PgUp}",
    "{PgDn}",
    "{Ins}",
    "{Del}",
    "{Tab}",
    "{Bksp}",
    "{F1}",
    "{F2}",
    "{F3}",
    "{F4}",
    "{F5}",
    "{F6}",
    "{F7}",
    "{F8}",
    "{F9}",
    "{F10}",
    "{click left}",
    "{click right}",
    "{down left}",
    "{up left}",
    "{mouse 40,0}",
    "{mouse -40,0}",
    "{mouse 0,40}",
    "{mouse 0,-40}",
    "{mouse 100,100}",
    "{mouse -100,-100}",
    "{mouse 3,-2}",
    "{mouseto 0,0}",
    "{mouseto 2000,2000}",
    "{Break}",
    "{wait}",
    " ",
    "{Ctrl-C}",
    "{Ctrl-D}",
    "{Ctrl-V}",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ".",
    "-",
    "\\",
    ":",
    "*",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "l",
    "n",
    "o",
    "p",
    "r",
    "s",
    "t",
    "v",
    "x",
    "y",
    "z",
};

std::string MakeScratch() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vexlo-keys-XXXXXX";
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  return made;
}

}  // namespace

std::string KeysFromBytes(const uint8_t* data, size_t size) {
  std::string keys;
  for (size_t i = 0; i < size; ++i) keys += kItems[data[i] % std::size(kItems)];
  for (int i = 0; i < 12; ++i) keys += "{Esc}";
  // The file manager asks before it ends.
  keys += "Y{Esc}Y";
  return keys;
}

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratch();
  return folder;
}

void EmptyScratchFolder() {
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), code)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, code);
    std::filesystem::remove_all(entry.path(), code);
  }
}

void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchFolder() + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  if (size > 0 && write(fd, data, size) != ssize_t(size)) std::abort();
  close(fd);
}

int RunVexloadi(const std::string& argument, const std::string& keys) {
  setenv("VEXLO_HOST", "headless", 1);
  setenv("VEXLO_KEYS", keys.c_str(), 1);
  unsetenv("VEXLO_KEYS_FILE");
  setenv("VEXLO_DRIVES", ("C=" + ScratchFolder()).c_str(), 1);
  setenv("VEXLO_IDLE_EXIT", "2", 1);
  setenv("VEXLO_MOUSE", "auto", 1);
  unsetenv("VEXLO_SCREEN_DIR");
  unsetenv("VEXLO_LPT1");
  unsetenv("METAPARM");
  // Each run starts as a new process would: nothing of the last run's
  // program state (which pointed into the last machine's memory) is left.
  vexloadi::ResetProgramState();
  // The program's own start: the executable beside VEXLO2.OVL, so that a
  // plot starts the plot program from the program drive.
  std::string program = "vexloadi";
  std::string arg = argument;
  char* argv[3] = {program.data(), arg.empty() ? nullptr : arg.data(), nullptr};
  return pc::RunProgram(arg.empty() ? 1 : 2, argv, "VEXLOADI.EXE", &vexloadi::VexloadiMain,
                        {.adi_display = true, .dos_mouse = true});
}

}  // namespace fuzz_target
