// Batch work over many files: worker processes, each with its own machine
// (the programs' state is one record per kind, so a process draws one file
// at a time), taking the next file as they finish one. A worker that dies or
// hangs on a file costs that file only: it is reported, and a new worker
// goes on with the rest.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace vexlo {

// What one file gave: its report line (JSON, no line break) and whether it
// counts as done whole for the exit code.
struct JobResult {
  std::string line;
  bool whole = false;
};

struct Jobs {
  int count = 0;    // files, numbered from 0
  int workers = 1;  // processes at once
  // The host time one file may take before its worker is ended from outside
  // (the walk's own budget should stop it long before).
  double seconds_per_file = 60.0;
  // Runs in a worker: does file `index`.
  std::function<JobResult(int index)> run;
  // Runs in the parent when the worker `pid` ended on file `index` without
  // a result; `why` says how.
  std::function<JobResult(int index, pid_t pid, const std::string& why)> lost;
  // Runs in the parent with each file's result as it arrives; without it
  // the line goes to standard output.
  std::function<void(int index, const JobResult& result)> take;
};

// Runs every file, writing each report line to standard output (or giving
// it to `take`) as it arrives; true when every file was done whole.
bool RunJobs(const Jobs& jobs);

// The processors of this machine (at least 1).
int ProcessorCount();

}  // namespace vexlo
