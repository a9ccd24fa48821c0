// Copying never loses a file: faults injected into the host calls under the
// DOS layer, and every original checked byte for byte afterwards.
#include "vexloadi/shell/file_ops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/core/machine.h"
#include "pc/core/text_screen.h"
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

class Copying : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::string(70000, 'x');
    for (size_t i = 0; i < source_.size(); ++i) source_[i] = char(i * 7);
    c_.Write("PLAN.DWG", source_);
    d_.Write("PLAN.DWG", "the old copy");
    pc::Settings settings;
    settings.start_dir = c_.path();
    settings.program_dir = z_.path();
    settings.drives = "C=" + c_.path() + ";D=" + d_.path();
    machine_.Boot({.settings = settings, .map_drives = true});
    pc::dos::SetCurrentDrive(3);
    ResetProgramState();
  }
  // The disk is sound again before the machine closes its files.
  void TearDown() override { pc::dos::FailHostCallsForTest(0, 0); }

  std::string source_;
  vexlo_test::TempDir c_, d_, z_;
  vexlo_test::TestMachine machine_;
};

TEST_F(Copying, ACopyIsTheSourceByteForByteWithItsTimeStamp) {
  EXPECT_EQ(CopyFile("C:\\PLAN.DWG", "D:\\NEW.DWG"), CopyResult::kCopied);
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("NEW.DWG")), source_);
  namespace fs = std::filesystem;
  auto a = fs::last_write_time(c_.File("PLAN.DWG"));
  auto b = fs::last_write_time(d_.File("NEW.DWG"));
  EXPECT_LT(std::chrono::abs(a - b), std::chrono::seconds(2));
}

TEST_F(Copying, AFailingDiskCostsOnlyThePartialCopy) {
  // The two opens succeed; the reads or writes after them fail, early or
  // after a block has gone through. A full disk is no error to DOS: the
  // write comes back short and the disk answers again at once, so only the
  // count written tells the copy that it lost a block.
  struct Fault {
    int error, count, skip;
  };
  const Fault kFaults[] = {
      {ENOSPC, 1000, 2}, {ENOSPC, 1000, 3}, {ENOSPC, 1000, 4}, {EIO, 1000, 2},
      {EIO, 1000, 3},    {EIO, 1000, 4},    {ENOSPC, 1, 3},    {ENOSPC, 1, 5},
  };
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(testing::Message()
                 << "errno " << f.error << " for " << f.count << " calls after " << f.skip);
    pc::dos::FailHostCallsForTest(f.error, f.count, f.skip);
    EXPECT_EQ(CopyOneFile("C:\\PLAN.DWG", "D:\\NEW.DWG", "NEW.DWG", 1), 0);
    pc::dos::FailHostCallsForTest(0, 0);
    EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), source_);
    EXPECT_FALSE(std::filesystem::exists(d_.File("NEW.DWG")));
  }
}

// Answered Y to "Overwrite", a copy that runs out of room keeps the file
// it was to replace, whatever the clean-up after it deletes.
TEST_F(Copying, AnOverwriteOntoAFullDiskKeepsTheOldFile) {
  for (int skip : {2, 3, 4}) {
    pc::dos::FailHostCallsForTest(ENOSPC, 1000, skip);
    EXPECT_EQ(CopyOneFile("C:\\PLAN.DWG", "D:\\PLAN.DWG", "PLAN.DWG", 1), 0) << skip;
    pc::dos::FailHostCallsForTest(0, 0);
    EXPECT_EQ(vexlo_test::ReadFile(d_.File("PLAN.DWG")), "the old copy") << skip;
    EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), source_) << skip;
  }
}

// A file over 4 GiB was listed at -1 bytes and copied cut short to 4 GiB - 1
// as if whole. It is listed at the largest size the list shows, and its
// copy fails and makes nothing.
TEST_F(Copying, AFileLongerThanDosHoldsIsListedAtTheLargestSizeAndNeverCopied) {
  c_.Write("HUGE.DWG", "AC1009");
  std::filesystem::resize_file(c_.File("HUGE.DWG"), (uint64_t(5) << 30));
  c_.Write("BIG.DWG", "AC1009");
  std::filesystem::resize_file(c_.File("BIG.DWG"), (uint64_t(3) << 30));
  FileList.FileSpec = FileFilter::kBoth;
  NewTreeRoot();
  ScanDirectory("C:", false);
  int large = 0;
  for (FileEntry* e = FirstFile(Tree.root->files); e != nullptr; e = NextFile(e)) {
    char n[13];
    EntryFileName(e, n);
    if (std::string(n) == "PLAN.DWG") continue;
    EXPECT_EQ(e->size, INT32_MAX) << n;
    ++large;
  }
  EXPECT_EQ(large, 2);
  // Copied to the NUL device, whose writes cost nothing, the copy reads the
  // whole of what DOS sees and then fails: a copy onto a disk keeps what the
  // destination held (a failed copy leaves that as it was).
  EXPECT_EQ(CopyOneFile("C:\\HUGE.DWG", "NUL", "HUGE.DWG", 1), 0);
}

TEST_F(Copying, AVanishedSourceOrAnUnopenableDestinationLeavesTheDestinationAlone) {
  // The source went away behind the program's back: the destination that
  // was to be replaced keeps its contents.
  EXPECT_EQ(CopyOneFile("C:\\GONE.DWG", "D:\\PLAN.DWG", "PLAN.DWG", 1), 0);
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("PLAN.DWG")), "the old copy");

  // The destination cannot be opened for writing: the failed copy's
  // clean-up does not remove it.
  pc::dos::FailHostCallsForTest(EACCES, 1, 1);
  EXPECT_EQ(CopyOneFile("C:\\PLAN.DWG", "D:\\PLAN.DWG", "PLAN.DWG", 1), 0);
  pc::dos::FailHostCallsForTest(0, 0);
  EXPECT_EQ(vexlo_test::ReadFile(d_.File("PLAN.DWG")), "the old copy");
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), source_);
}

// One file reached by two names (a linked folder, two drives on one
// folder): copying it onto itself must not empty it. The copy fails as a
// destination that cannot be opened does, and the file stays whole.
TEST_F(Copying, ACopyOntoTheSameFileByAnotherNameKeepsTheFile) {
  c_.MakeDir("A");
  c_.Write("A/PLAN.DWG", source_);
  std::filesystem::create_directory_symlink("A", c_.File("B"));
  EXPECT_EQ(CopyFile("C:\\A\\PLAN.DWG", "C:\\B\\PLAN.DWG"), CopyResult::kFailedUntouched);
  EXPECT_EQ(CopyOneFile("C:\\A\\PLAN.DWG", "C:\\B\\PLAN.DWG", "PLAN.DWG", 1), 0);
  EXPECT_TRUE(vexlo_test::ReadFile(c_.File("A/PLAN.DWG")) == source_);
  // Once the reader has closed it, the file may be replaced as usual.
  EXPECT_EQ(CopyFile("C:\\PLAN.DWG", "C:\\B\\PLAN.DWG"), CopyResult::kCopied);
}

// The viewer's delete and rename keep the current directory's list right.
TEST_F(Copying, TheViewersDeleteAndRenameKeepTheListRight) {
  c_.Write("A.DWG", "a");
  c_.Write("C.DWG", "c");
  FileList.FileSpec = FileFilter::kBoth;
  NewTreeRoot();
  ScanDirectory("C:", false);
  auto names = [] {
    std::string all;
    for (FileEntry* e = FirstFile(Tree.root->files); e != nullptr; e = NextFile(e)) {
      char n[13];
      EntryFileName(e, n);
      all += std::string(n) + " ";
    }
    return all;
  };
  ASSERT_EQ(names(), "A.DWG C.DWG PLAN.DWG ");
  FileList.CurrentFile = FileList.PageTop = FindFileEntry("A.DWG");
  TagFile(FileList.CurrentFile, 0, true, false);

  EXPECT_TRUE(ViewerRename("b.dwg", "A.DWG"));
  EXPECT_EQ(names(), "B.DWG C.DWG PLAN.DWG ");
  EXPECT_EQ(FileList.TaggedCount, 1);  // the tag went with the file
  EXPECT_TRUE(std::filesystem::exists(c_.File("B.DWG")));
  EXPECT_TRUE(ViewerRename("B.SLD", "B.DWG"));
  EXPECT_EQ(names(), "B.SLD C.DWG PLAN.DWG ");
  // Renaming onto an existing file is refused and changes nothing.
  EXPECT_FALSE(ViewerRename("PLAN.DWG", "C.DWG"));
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), source_);

  FileList.CurrentFile = FileList.PageTop = FindFileEntry("C.DWG");
  EXPECT_TRUE(ViewerDelete("C.DWG"));
  EXPECT_EQ(names(), "B.SLD PLAN.DWG ");
  EXPECT_FALSE(std::filesystem::exists(c_.File("C.DWG")));
  ASSERT_NE(FileList.CurrentFile, nullptr);
  char n[13];
  EntryFileName(FileList.CurrentFile, n);
  EXPECT_STREQ(n, "PLAN.DWG");
  EXPECT_FALSE(ViewerDelete("GONE.DWG"));
  FreeTree();
}

// A drive that is not ready asks on the path line; Retry tries again and
// the read goes through once the drive answers.
TEST_F(Copying, ADriveThatIsNotReadyAsksAbortRetryOrIgnore) {
  InstallCriticalErrorHandler();
  pc::TheMachine().PushKey(uint16_t('r'));
  pc::dos::FailHostCallsForTest(ENXIO, 1);
  EXPECT_TRUE(FileExists("C:\\PLAN.DWG"));
  std::string screen = pc::ScreenText(pc::TheMachine().screen);
  EXPECT_NE(screen.find("Error reading drive C!  Abort, Retry, or Ignore:"), std::string::npos)
      << screen;
  // Another key fails the call, as Ignore does for an open.
  pc::TheMachine().PushKey(uint16_t('i'));
  pc::dos::FailHostCallsForTest(ENXIO, 1);
  EXPECT_FALSE(FileExists("C:\\PLAN.DWG"));
  pc::dos::FailHostCallsForTest(0, 0);
  EXPECT_EQ(vexlo_test::ReadFile(c_.File("PLAN.DWG")), source_);
}

}  // namespace
