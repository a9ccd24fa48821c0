// A child program on the same machine: the host side of DOS's "run a child
// program". Only pc/ includes this header.
//
// The parent starts the child's host executable with one end of a socket
// (VEXLO_CHILD_FD) and serves it while it waits: the child asks for its
// start (drives, DOS arguments, environment, the text screen), sends its
// screen and standard output as they change, and asks for input when idle
// and now and then while busy; the answer carries the keys typed meanwhile
// and a Ctrl-Break. The child's end of the socket closing is its end.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/boundary.h"
#include "pc/core/machine.h"

namespace pc::detail {

struct ChildStart {
  std::string drives;  // SaveDriveState of the parent
  std::vector<std::string> argv;
  std::map<std::string, std::string> environment;
  TextScreen screen;
};

// In a child run: connects to the parent and takes the start. False in a
// program started from the host.
bool TakeChildStart(ChildStart* start);
// The front end of a child: everything goes to the parent's.
std::unique_ptr<FrontEnd> MakeChildFrontEnd();

}  // namespace pc::detail
