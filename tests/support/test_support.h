// Helpers for the tests: the shared test data, temporary folders, and
// running the built programs headless.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace vexlo_test {

// The folder of the shared test data, or "" when it is absent.
std::string TestDataDir();

// Whether the suite runs under CI (which sets CI=true, as .ci/run does).
// CI is given the shared test data: there a test that needs it fails when
// it is not found, where a developer's run skips with a message.
bool RunningUnderCi();

#define VEXLO_REQUIRE_TESTDATA()                                                  \
  do {                                                                            \
    if (vexlo_test::TestDataDir().empty()) {                                      \
      if (vexlo_test::RunningUnderCi())                                           \
        FAIL() << "the shared test data (" VEXLO_SHARED_DIR                       \
                  "/testdata) is not present, and "                               \
                  "CI must have it";                                              \
      GTEST_SKIP() << "the shared test data (../shared/testdata) is not present"; \
    }                                                                             \
  } while (0)

// A fresh temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// One headless run of a built program.
struct RunResult {
  int exit_code = -1;
  std::string out;  // host standard output
  std::string err;  // host standard error
};

struct RunOptions {
  std::string keys;                        // VEXLO_KEYS
  std::map<std::string, std::string> env;  // further variables (VEXLO_DRIVES...)
  std::string cwd;                         // working folder ("" = a fresh temporary one)
  int timeout_s = 60;
};

// Starts build/bin/<program> (or the program at a path) with the arguments and exactly this
// environment ("NAME=value" each), in cwd, standard input from /dev/null,
// standard output to out_path and standard error to err_path ("" leaves it
// the test's own). Returns the child's id, or 0 when it cannot start.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   std::vector<std::string> environment, const std::string& cwd,
                   const std::string& out_path, const std::string& err_path);

// Runs build/bin/<program> (or the program at a path) with the arguments
// under VEXLO_HOST=headless.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

}  // namespace vexlo_test
