// A created file takes its name only when it is finished: what the name
// held survives a full disk, a failed flush and a kill, byte for byte.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "pc/core/machine.h"
#include "pc/core/program.h"
#include "tests/pc_dos/dos_fixture.h"

namespace dos_test {
namespace {

using pc::dos::FailHostCallsForTest;
namespace fs = std::filesystem;

// Writes "new" into A.DWG and B.DWG, left open.
void WriteOpen() {
  for (const char* name : {"C:\\A.DWG", "C:\\B.DWG"}) {
    uint16_t handle = 0, done = 0;
    pc::dos::Create(name, 0, &handle);
    pc::dos::Write(handle, "new", 3, &done);
  }
}

class DosReplace : public DosTest {
 protected:
  ~DosReplace() override { FailHostCallsForTest(0, 0); }

  // The host names of drive C's root, hidden ones too.
  std::vector<std::string> HostNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(C(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `blocks` blocks of 512 bytes to a created `path`; returns the
  // error of the close, and in `short_write` whether a write came back short.
  static uint16_t WriteBlocks(const char* path, int blocks, bool* short_write) {
    uint16_t handle = 0;
    EXPECT_EQ(pc::dos::Create(path, 0, &handle), 0);
    *short_write = false;
    std::string block(512, 'n');
    for (int i = 0; i < blocks && !*short_write; ++i) {
      uint16_t done = 0;
      pc::dos::Write(handle, block.data(), uint16_t(block.size()), &done);
      *short_write = done != block.size();
    }
    return pc::dos::Close(handle);
  }
};

// A full disk after 0, 1 or several blocks, onto an existing name and onto
// a new one, and the program's clean-up after it: a delete of the name.
TEST_F(DosReplace, AFullDiskLeavesTheOldFileOrNoFile) {
  const std::string old_bytes(6000, 'o');
  for (bool existing : {true, false}) {
    for (int skip : {0, 1, 5}) {
      SCOPED_TRACE(std::string(existing ? "existing" : "new") + " after " + std::to_string(skip) +
                   " blocks");
      if (existing) HostWrite("BIG.DWG", old_bytes);
      // The create's open goes through; the write after `skip` fails.
      FailHostCallsForTest(ENOSPC, 100, 1 + skip);
      bool short_write = false;
      EXPECT_NE(WriteBlocks("C:\\BIG.DWG", 20, &short_write), 0);
      FailHostCallsForTest(0, 0);
      EXPECT_TRUE(short_write);
      EXPECT_EQ(pc::dos::Delete("C:\\BIG.DWG"), 0);
      if (existing) {
        EXPECT_EQ(vexlo_test::ReadFile(C("BIG.DWG")), old_bytes);
        EXPECT_EQ(HostNames(), std::vector<std::string>{"BIG.DWG"});
        // Only the one delete after the failure is taken as done.
        EXPECT_EQ(pc::dos::Delete("C:\\BIG.DWG"), 0);
        EXPECT_FALSE(vexlo_test::FileExists(C("BIG.DWG")));
      } else {
        EXPECT_EQ(HostNames(), std::vector<std::string>{});
      }
    }
  }
}

TEST_F(DosReplace, AFailedWriteMakesNoFileThoughLaterWritesGoThrough) {
  HostWrite("A.DWG", "old");
  uint16_t handle = 0;
  ASSERT_EQ(pc::dos::Create("C:\\A.DWG", 0, &handle), 0);
  uint16_t done = 0;
  FailHostCallsForTest(EIO, 1);
  // The critical-error handler (none installed: fail) turns down the write.
  pc::dos::Write(handle, "new", 3, &done);
  FailHostCallsForTest(0, 0);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(pc::dos::Write(handle, "new", 3, &done), 0);
  EXPECT_NE(pc::dos::Close(handle), 0);
  EXPECT_EQ(vexlo_test::ReadFile(C("A.DWG")), "old");
}

// A program that deletes what it is writing (a copy whose source cannot be
// read) drops it: the name keeps its old file, or none.
TEST_F(DosReplace, DeletingAFileBeingWrittenDropsItAndKeepsTheOldOne) {
  HostWrite("A.DWG", "old");
  for (const char* name : {"C:\\A.DWG", "C:\\NEW.DWG"}) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(pc::dos::Create(name, 0, &handle), 0);
    ASSERT_EQ(pc::dos::Write(handle, "part", 4, &done), 0);
    EXPECT_EQ(pc::dos::Delete(name), 0);
    EXPECT_EQ(Find("C:\\*.*", 0x16), std::vector<std::string>{"A.DWG"});
    EXPECT_NE(pc::dos::Close(handle), 0);
    EXPECT_EQ(pc::dos::Delete(name), 0);
  }
  EXPECT_EQ(HostNames(), std::vector<std::string>{"A.DWG"});
  EXPECT_EQ(vexlo_test::ReadFile(C("A.DWG")), "old");
}

// A copy keeps its source's host name, which DOS knows by an alias: the
// file being written is seen, and dropped, by that alias all the same.
TEST_F(DosReplace, ACopyUnderItsSourcesHostNameIsSeenByItsAlias) {
  Top().MakeDir("c/SRC");
  Top().MakeDir("c/DST");
  HostWrite("SRC/long name.dwg", "source");
  for (bool drop : {true, false}) {
    char name[13] = {};
    ASSERT_EQ(pc::dos::CopyName("C:\\SRC\\LONGNA~1.DWG", "C:\\DST", name), 0);
    const std::string path = std::string("C:\\DST\\") + name;
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(pc::dos::Create(path.c_str(), 0, &handle), 0);
    ASSERT_EQ(pc::dos::Write(handle, "part", 4, &done), 0);
    EXPECT_EQ(Find("C:\\DST\\*.*", 0x06), std::vector<std::string>{name});
    std::string content;
    EXPECT_EQ(ReadAll(path.c_str(), &content), 0);
    EXPECT_EQ(content, "part");
    if (drop) {
      EXPECT_EQ(pc::dos::Delete(path.c_str()), 0);
      EXPECT_NE(pc::dos::Close(handle), 0);
      EXPECT_FALSE(vexlo_test::FileExists(C("DST/long name.dwg")));
    } else {
      EXPECT_EQ(pc::dos::Close(handle), 0);
      EXPECT_EQ(vexlo_test::ReadFile(C("DST/long name.dwg")), "part");
    }
  }
}

// While it is written, the program sees the new file under its name as DOS
// shows it; the host keeps the old one there until the close.
TEST_F(DosReplace, WhileOpenTheProgramSeesItsFileAndTheHostTheOldOne) {
  HostWrite("A.DWG", "the old one");
  fs::permissions(C("A.DWG"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  uint16_t handle = 0, second = 0;
  ASSERT_EQ(pc::dos::Create("C:\\A.DWG", 0, &handle), 0);
  ASSERT_EQ(pc::dos::Create("C:\\NEW.DWG", 0, &second), 0);
  uint16_t done = 0;
  ASSERT_EQ(pc::dos::Write(handle, "new bytes", 9, &done), 0);
  uint32_t position = 0;
  ASSERT_EQ(pc::dos::Seek(handle, 0, pc::dos::kSeekSet, &position), 0);
  char back[16] = {};
  ASSERT_EQ(pc::dos::Read(handle, back, sizeof back, &done), 0);
  EXPECT_EQ(std::string(back, done), "new bytes");

  // A second handle reads what the first wrote; the name cannot be created
  // or renamed meanwhile.
  std::string content;
  EXPECT_EQ(ReadAll("C:\\a.dwg", &content), 0);
  EXPECT_EQ(content, "new bytes");
  uint16_t third = 0;
  EXPECT_EQ(pc::dos::Create("C:\\A.DWG", 0, &third), pc::dos::kAccessDenied);
  EXPECT_EQ(pc::dos::Rename("C:\\NEW.DWG", "C:\\B.DWG"), pc::dos::kAccessDenied);
  EXPECT_EQ(pc::dos::Rename("C:\\A.DWG", "C:\\NEW.DWG"), pc::dos::kAccessDenied);

  // Find lists both under their names with their sizes so far, and no
  // hidden file, whatever the mask.
  pc::dos::FindRecord record = {};
  std::vector<std::string> found;
  for (uint16_t e = pc::dos::FindFirst("C:\\*.*", 0x16, &record); e == 0;
       e = pc::dos::FindNext(&record)) {
    found.push_back(std::string(record.name) + " " + std::to_string(record.size));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"A.DWG 9", "NEW.DWG 0"}));
  EXPECT_EQ(vexlo_test::ReadFile(C("A.DWG")), "the old one");
  EXPECT_FALSE(vexlo_test::FileExists(C("NEW.DWG")));

  ASSERT_EQ(pc::dos::SetFileTime(handle, (20 << 9) | (3 << 5) | 4, (10 << 11) | (30 << 5)), 0);
  EXPECT_EQ(pc::dos::Close(handle), 0);
  EXPECT_EQ(pc::dos::Close(second), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"A.DWG", "NEW.DWG"}));
  EXPECT_EQ(vexlo_test::ReadFile(C("A.DWG")), "new bytes");
  // The replaced file keeps its permissions, and the date the program set.
  struct stat info = {};
  ASSERT_EQ(stat(C("A.DWG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  struct tm local = {};
  localtime_r(&info.st_mtime, &local);
  EXPECT_EQ(local.tm_year, 100);
  EXPECT_EQ(local.tm_hour, 10);
  EXPECT_EQ(ReadAll("C:\\A.DWG", &content), 0);
  EXPECT_EQ(content, "new bytes");
}

// DOS ends the program with files open: each takes its name then.
TEST_F(DosReplace, FilesOpenAtTheProgramsEndTakeTheirNames) {
  uint16_t handle = 0;
  ASSERT_EQ(pc::dos::Create("C:\\A.LST", 0, &handle), 0);
  uint16_t done = 0;
  ASSERT_EQ(pc::dos::Write(handle, "plot", 4, &done), 0);
  pc::dos::CloseAllFiles();
  EXPECT_EQ(vexlo_test::ReadFile(C("A.LST")), "plot");
}

// A program that ends (returns, or exits through DOS) has its files closed
// by DOS, and they take their names; a PC switched off meanwhile (the
// window closed) is a power loss: the name keeps what it held.
TEST(DosReplaceAtTheEnd, FilesTakeTheirNamesAtTheProgramsEndNotAtASwitchOff) {
  vexlo_test::TempDir c;
  setenv("VEXLO_HOST", "headless", 1);
  setenv("VEXLO_DRIVES", ("C=" + c.path()).c_str(), 1);
  struct Case {
    const char* what;
    pc::ProgramMain main;
    bool named;
  };
  const Case cases[] = {
      {"returned", [](int, char**) { return WriteOpen(), 0; }, true},
      {"exited", [](int, char**) -> int { WriteOpen(), pc::dos::Exit(3); }, true},
      {"switched off", [](int, char**) -> int { WriteOpen(), throw pc::ProgramEnd{0}; }, false},
  };
  for (const Case& k : cases) {
    c.Write("A.DWG", "old");
    std::filesystem::remove(c.File("B.DWG"));
    std::string program = "test";
    char* argv[] = {program.data(), nullptr};
    // The whole run, boot to end, as a program has it: its end is what is tested.
    pc::RunProgram(1, argv, "TEST.EXE", k.main, {});
    EXPECT_EQ(vexlo_test::ReadFile(c.File("A.DWG")), k.named ? "new" : "old") << k.what;
    EXPECT_EQ(vexlo_test::FileExists(c.File("B.DWG")), k.named) << k.what;
  }
  unsetenv("VEXLO_DRIVES");
  unsetenv("VEXLO_HOST");
}

// A child process copies onto an existing file and is killed at a random
// moment, many times: the name holds the old file or the whole new one,
// never part of it; the killed run's hidden file is never listed, and the
// next listing removes it.
TEST_F(DosReplace, AKillAtAnyMomentLeavesTheOldFileOrTheWholeNewOne) {
  const std::string old_bytes(40000, 'o');
  std::string new_bytes(300000, 'x');
  for (size_t i = 0; i < new_bytes.size(); ++i) new_bytes[i] = char('a' + i % 26);
  std::mt19937 random(20);
  int old_seen = 0, new_seen = 0;
  for (int run = 0; run < 60; ++run) {
    HostWrite("PLAN.DWG", old_bytes);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      uint16_t handle = 0;
      if (pc::dos::Create("C:\\PLAN.DWG", 0, &handle) != 0) _exit(2);
      for (size_t at = 0; at < new_bytes.size(); at += 1000) {
        uint16_t done = 0;
        pc::dos::Write(handle, new_bytes.data() + at, 1000, &done);
      }
      _exit(pc::dos::Close(handle) == 0 ? 0 : 3);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string now = vexlo_test::ReadFile(C("PLAN.DWG"));
    ASSERT_TRUE(now == old_bytes || now == new_bytes) << "run " << run << ": " << now.size();
    (now == old_bytes ? old_seen : new_seen)++;
    EXPECT_EQ(Find("C:\\*.*", 0x16), std::vector<std::string>{"PLAN.DWG"});
    EXPECT_EQ(HostNames(), std::vector<std::string>{"PLAN.DWG"}) << "run " << run;
  }
  // Both ends were seen: the kills came before and after the close.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
}  // namespace dos_test
