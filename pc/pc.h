// What a program sees of the PC: DOS, BIOS, the console, interrupts, ports
// and far addresses. Program code includes this and no host header.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>

#include "pc/core/bios.h"
#include "pc/core/console.h"
#include "pc/core/memory.h"
#include "pc/core/program.h"
#include "pc/core/regs.h"
#include "pc/dos/exec.h"
#include "pc/dos/files.h"
#include "pc/forbidden.h"
#include "pc/printer/printer.h"
