// Text into the programs' fixed fields: a name column, a path buffer. What
// does not fit is cut off, as the field means; the text always ends in a
// terminating zero.
#pragma once

#include "pc/pc.h"

[[gnu::format(printf, 3, 4)]] void FormatCut(char* out, size_t size, const char* format, ...);
