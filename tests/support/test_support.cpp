/*
 * Gives tests a scratch folder, small file helpers and a way to run a program and collect what it
 * wrote. RunProgram builds the environment, hands it to StartProgram with output files inside its
 * own TempDir, polls the child until it ends or the time runs out, then reads those files back.
 * The reading must come before the TempDir goes out of scope, since its destructor deletes them.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vexlo_test {

std::string TestDataDir() {
  std::string dir = std::string(VEXLO_SHARED_DIR) + "/testdata";
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  // Only the exact value counts: CI=1 or CI=TRUE is taken as a developer's run.
  return ci != nullptr && std::string(ci) == "true";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing, which in a destructor
  // would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  // Creates the folders in between, so a name such as "sheets/a.dwg" works without MakeDir.
  std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
  std::ofstream out(File(name), std::ios::binary);
  out << bytes;
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

void TempDir::MakeDir(const std::string& name) const {
  std::filesystem::create_directories(File(name));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   std::vector<std::string> environment, const std::string& cwd,
                   const std::string& out_path, const std::string& err_path) {
  std::vector<char*> envp;
  // These pointers lead into the by-value vector, which stays unchanged until the spawn is over.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A bare name is a program of build/bin; a path names a copy elsewhere
  // (with its own program drive).
  std::string exe =
      program.find('/') != std::string::npos ? program : std::string(VEXLO_BIN_DIR) + "/" + program;
  std::vector<std::string> argv_strings{exe};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (!err_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  // Actions run in the order added: the output paths are opened from the test's folder, while a
  // relative program path is looked up from cwd.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  // After a failure the content of pid is unspecified, so it is set to the 0 that callers test
  // for.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  TempDir scratch;
  std::string cwd = options.cwd.empty() ? scratch.path() : options.cwd;
  std::string out_path = scratch.File(".stdout"), err_path = scratch.File(".stderr");

  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    // Variables of the developer's own shell with these prefixes are dropped, so they cannot
    // change the outcome of a test.
    if (eq == std::string::npos || entry.compare(0, 6, "VEXLO_") == 0 ||
        entry.compare(0, 8, "METAPARM") == 0)
      continue;
    env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["VEXLO_HOST"] = "headless";
  env["VEXLO_KEYS"] = options.keys;
  // Applied last, so a test can override even VEXLO_HOST and VEXLO_KEYS; the map keeps one entry
  // per name.
  for (const auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);

  RunResult result;
  const pid_t pid = StartProgram(program, args, env_strings, cwd, out_path, err_path);
  if (pid == 0) {
    result.err = "cannot start " + program;
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_s);
  int status = 0;
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child. Its status now tells of a signal, not an exit, so exit_code stays
      // -1.
      waitpid(pid, &status, 0);
      result.err = "timed out\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  // Appended, so that "timed out" stays ahead of whatever the program wrote before it was killed.
  result.err += ReadFile(err_path);
  return result;
}

}  // namespace vexlo_test
