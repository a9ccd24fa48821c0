// What a program sees of the PC: DOS, BIOS, the console, interrupts, ports
// and far addresses, and the parts of the C++ library a program may use.
// Program code includes this and no other header of pc/ or of the host.
#pragma once

// The headers of pc/ refuse program code that includes them other than
// through this one.
#define VEXLO_INSIDE_PC_H

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "pc/core/bios.h"
#include "pc/core/console.h"
#include "pc/core/memory.h"
#include "pc/core/program.h"
#include "pc/core/regs.h"
#include "pc/dos/exec.h"
#include "pc/dos/files.h"
#include "pc/forbidden.h"
#include "pc/printer/printer.h"

#undef VEXLO_INSIDE_PC_H
