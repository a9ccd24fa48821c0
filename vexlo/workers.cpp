/*
 * Forks worker processes that claim file numbers from a counter in shared memory and send their
 * results to the parent as text lines over one pipe each. The parent polls the pipes, passes
 * results on in order of arrival, and remembers which file each worker has begun. That memory lets
 * it charge a crash or a timeout to the right file and start a replacement for the files not yet
 * claimed. At the end, files without a result are reported as lost, unless the reader of standard
 * output has gone.
 */
#include "vexlo/workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexlo {
namespace {

using Clock = std::chrono::steady_clock;

// The worker's side: "B index" when it begins a file, "R index 0|1 line"
// when it is done with it (1: whole).
bool WriteAll(int fd, const std::string& text) {
  // A pipe may take only part of a long line, so writing continues from where it stopped.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// fetch_add hands each number out once, so no two workers draw the same file. The begin line goes
// out before the run: without it the parent could not name the file a worker died on. A failed
// write ends the worker, as nobody is left to read its results.
[[noreturn]] void Work(const Jobs& jobs, std::atomic<int>* next, int fd) {
  for (;;) {
    const int index = next->fetch_add(1);
    if (index >= jobs.count) break;
    if (!WriteAll(fd, "B " + std::to_string(index) + "\n")) break;
    const JobResult r = jobs.run(index);
    if (!WriteAll(fd, "R " + std::to_string(index) + (r.whole ? " 1 " : " 0 ") + r.line + "\n"))
      break;
  }
  close(fd);
  // _exit skips the exit handlers inherited from the parent, and also the usual flushing, hence
  // the explicit flush.
  std::fflush(nullptr);
  _exit(0);
}

struct Worker {
  pid_t pid = 0;
  int fd = -1;
  std::string pending;  // bytes after the last whole line
  int current = -1;     // the file it works on
  Clock::time_point since;
};

bool Start(const Jobs& jobs, std::atomic<int>* next, Worker* w) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    Work(jobs, next, fds[1]);
  }
  // With the parent's copy of the write end closed, the worker's end shows up as end of file on
  // the read end. Workers forked later do not inherit it either.
  close(fds[1]);
  *w = Worker{};
  w->pid = pid;
  w->fd = fds[0];
  return true;
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status))
    return std::string("the drawing stopped its worker (") + strsignal(WTERMSIG(status)) + ")";
  return "its worker ended with exit code " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int ProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

bool RunJobs(const Jobs& jobs) {
  if (jobs.count <= 0) return true;
  // The next file to take, shared by the workers.
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("vexlo: shared memory for the workers");
    return false;
  }
  // An ordinary variable would be copied by fork, and every worker would then start from file 0.
  auto* next = new (shared) std::atomic<int>(0);
  bool all_whole = true;
  std::vector<bool> reported(size_t(jobs.count), false);
  std::vector<Worker> workers;
  // Eight workers for three files become three; zero or fewer become one.
  const int wanted = std::max(1, std::min(jobs.workers, jobs.count));
  for (int i = 0; i < wanted; ++i) {
    Worker w;
    if (Start(jobs, next, &w)) workers.push_back(w);
  }
  // Whoever reads the reports may go away (| head): the run then ends, its
  // workers stopped, instead of being killed by the broken pipe.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGPIPE, &ignore, &before);
  bool reader_gone = false;
  auto emit = [&](int index, const JobResult& r) {
    // The first result for a file wins. A worker killed after its result was read, for example,
    // cannot add a second one.
    if (index < 0 || index >= jobs.count || reported[size_t(index)]) return;
    reported[size_t(index)] = true;
    if (!r.whole) all_whole = false;
    if (jobs.take) {
      jobs.take(index, r);
      return;
    }
    if (reader_gone) return;
    std::fwrite(r.line.data(), 1, r.line.size(), stdout);
    std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0) reader_gone = true;
  };
  while (!workers.empty()) {
    if (reader_gone) {
      // All are signalled before the first wait, so they wind down side by side.
      for (const Worker& w : workers) kill(w.pid, SIGTERM);
      for (const Worker& w : workers) {
        close(w.fd);
        waitpid(w.pid, nullptr, 0);
      }
      workers.clear();
      all_whole = false;
      break;
    }
    std::vector<pollfd> fds;
    for (const Worker& w : workers) fds.push_back(pollfd{w.fd, POLLIN, 0});
    // The wait ends after 200 ms even in silence, because a hung worker sends nothing and its time
    // must still be checked below.
    poll(fds.data(), fds.size(), 200);
    for (size_t i = 0; i < workers.size(); ++i) {
      Worker& w = workers[i];
      bool ended = false;
      std::string why;
      if (fds[i].revents != 0) {
        char buffer[65536];
        const ssize_t n = read(w.fd, buffer, sizeof buffer);
        if (n > 0) {
          w.pending.append(buffer, size_t(n));
        } else if (n == 0 || errno != EINTR) {
          ended = true;
        }
      }
      // Takes whole lines only; a line cut off by the read stays in pending until the rest
      // arrives.
      for (size_t eol; (eol = w.pending.find('\n')) != std::string::npos;) {
        const std::string line = w.pending.substr(0, eol);
        w.pending.erase(0, eol + 1);
        if (line.size() > 2 && line[0] == 'B') {
          w.current = std::atoi(line.c_str() + 2);
          w.since = Clock::now();
        } else if (line.size() > 2 && line[0] == 'R') {
          // In "R 12 1 {...}" the space after the number is at a = 4, the whole flag at 5 and the
          // report from 7 on.
          const size_t a = line.find(' ', 2);
          if (a == std::string::npos || a + 3 > line.size()) continue;
          const int index = std::atoi(line.c_str() + 2);
          emit(index, JobResult{line.substr(a + 3), line[a + 1] == '1'});
          // Between files a worker has no clock running, and its end is charged to no file.
          w.current = -1;
        }
      }
      // Time counts from when the parent read the begin line. SIGKILL is used because a stuck
      // worker cannot block or handle it.
      if (!ended && w.current >= 0 &&
          std::chrono::duration<double>(Clock::now() - w.since).count() > jobs.seconds_per_file) {
        kill(w.pid, SIGKILL);
        why = "stopped: it took longer than " + std::to_string(int(jobs.seconds_per_file)) +
              " s and did not stop by itself";
        ended = true;
      }
      if (!ended) continue;
      int status = 0;
      close(w.fd);
      waitpid(w.pid, &status, 0);
      // Still set only when a file was begun and gave no result. The timeout text takes precedence
      // over the signal, which would merely say killed.
      if (w.current >= 0) {
        emit(w.current, jobs.lost(w.current, w.pid, why.empty() ? HowItEnded(status) : why));
      }
      // Both lists lose the same position, so fds[i] keeps matching workers[i]. Stepping i back
      // revisits the entry that moved up; at 0 it wraps around and the loop's increment brings it
      // back to 0.
      workers.erase(workers.begin() + long(i));
      fds.erase(fds.begin() + long(i));
      --i;
      // The files left go on in a new worker.
      if (next->load() < jobs.count) {
        // Should this start fail, the remaining workers take the files left, or the loop after
        // this one reports them.
        Worker fresh;
        if (Start(jobs, next, &fresh)) {
          workers.push_back(fresh);
          fds.push_back(pollfd{fresh.fd, POLLIN, 0});
        }
      }
    }
  }
  sigaction(SIGPIPE, &before, nullptr);
  if (reader_gone) {
    munmap(shared, sizeof(std::atomic<int>));
    return false;
  }
  // Files no worker reached (none could be started).
  for (int i = 0; i < jobs.count; ++i)
    if (!reported[size_t(i)]) emit(i, jobs.lost(i, 0, "no worker could be started for it"));
  munmap(shared, sizeof(std::atomic<int>));
  return all_whole;
}

}  // namespace vexlo
