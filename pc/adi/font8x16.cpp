#include "pc/adi/font8x16.h"

namespace pc {

namespace detail {
// Generated from the host's console font when the PC is built.
extern const uint8_t kCp437Font8x16[256][16];
}  // namespace detail

const uint8_t* Cp437Glyph8x16(uint8_t code) {
  return detail::kCp437Font8x16[code];
}

}  // namespace pc
