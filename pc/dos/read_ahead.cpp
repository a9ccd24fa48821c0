#include "pc/dos/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pc::dos::detail {

ssize_t ReadAhead::Read(int fd, char* out, size_t count) {
  if (count == 0) return 0;
  if (position < start || position >= start + off_t(length)) {
    // A large read goes straight into the program's buffer.
    if (count >= kBlockBytes) {
      const ssize_t n = pread(fd, out, count, position);
      if (n > 0) position += n;
      return n;
    }
    if (block == nullptr) block = std::make_unique<char[]>(kBlockBytes);
    length = 0;
    const ssize_t n = pread(fd, block.get(), kBlockBytes, position);
    if (n <= 0) return n;
    start = position;
    length = size_t(n);
  }
  const size_t held = size_t(start + off_t(length) - position);
  const size_t n = std::min(count, held);
  std::memcpy(out, block.get() + (position - start), n);
  position += off_t(n);
  return ssize_t(n);
}

}  // namespace pc::dos::detail
