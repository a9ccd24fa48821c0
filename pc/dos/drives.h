// The drive table: which host folder each DOS drive letter stands for, the
// current drive and the current directory of each drive. Only pc/ includes
// this header; programs see drives through pc/dos/files.h.
#pragma once

#include <cstdint>
#include <string>

#include "pc/boundary.h"
#include "pc/core/settings.h"

namespace pc::dos {

// Builds the drive table from settings.drives ("C=/home/ann/cad;D=/mnt/x").
// Without it drive C is settings.start_dir. Drive Z is always
// settings.program_dir, the program drive. Every current directory starts
// at its root; the current drive is C (or the first mapped drive without C),
// unless settings.start_dir lies inside a drive of settings.drives: that
// drive is then current, its current directory that folder.
void InitDrives(const pc::Settings& settings);

// Turns a command-line argument that is plainly a host path ("~/cad/a.dwg",
// "./plan.dwg", "/mnt/x/PLAN.DWG") and names an existing host file or folder
// into its DOS path, mounting its folder as a free drive letter when no
// drive holds it; one that names nothing becomes a file argument that
// cannot be opened (never a switch). A bare name DOS cannot hold that names
// one file of the current folder, in any case, is that file. Every other
// argument comes back unchanged.
std::string HostArgToDos(const std::string& arg);

// The host path a DOS path stands for (for starting a child program, whose
// file the host runs). Returns a DOS error code; the file need not exist,
// but its directory must.
uint16_t DosPathToHost(const char* dos_path, std::string* host_path);

// The drive table, the current drive and directories as one line of text,
// so that a child program runs on the same drives; and the way back.
// RestoreDriveState returns false (and leaves the table empty) on text it
// cannot read.
std::string SaveDriveState();
bool RestoreDriveState(const std::string& state);

// The PC went off: every open file is closed, and those being created are
// dropped, leaving their names as they were.
void DropOpenFiles();

// A child program has ended, and may have written any file: what the
// handles hold read ahead is read again from the host.
void ForgetReadAhead();

// For tests: forgets every drive and search, and closes every file.
void ResetDrives();

// For tests: the next `count` host opens, reads and writes of files and
// folder reads of directory searches fail with `host_errno` (EIO, ENXIO,
// ...), as a failing disk would, after the first `skip` of them succeed.
void FailHostCallsForTest(int host_errno, int count, int skip = 0);

}  // namespace pc::dos
