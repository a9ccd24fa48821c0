/* run_measured: runs a program and reports how long it ran and its peak
 * resident memory, for the whole-process benchmarks.
 *
 *   run_measured PROGRAM [ARGUMENTS...]
 *
 * Writes "NANOSECONDS PEAK_KB EXIT_CODE CPU_NANOSECONDS\n" to file
 * descriptor 3 (the wall clock, then the processor time, user and system, of
 * the program and the children it waited for) and ends with the program's
 * exit code. It is a small program of its own, linked
 * statically where the host allows it, because a child's peak memory counts
 * the memory of the process it was started from: started by the benchmark
 * itself, a small program would seem to need all the benchmark holds. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    static const char kUsage[] = "usage: run_measured PROGRAM [ARGUMENTS...]\n";
    if (write(2, kUsage, sizeof kUsage - 1) < 0) return 2;
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    close(3);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 127;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  long long ns =
      (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  long long cpu_ns = ((long long)usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                     ((long long)usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
  char line[128];
  int length = snprintf(line, sizeof line, "%lld %ld %d %lld\n", ns, usage.ru_maxrss, code, cpu_ns);
  if (length > 0 && write(3, line, (size_t)length) < 0) return 127;
  return code;
}
