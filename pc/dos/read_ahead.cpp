/*
 * Serves a read from the held block, refilling it by pread when the position lies outside, so the
 * descriptor's own offset plays no part.
 */
#include "pc/dos/read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pc::dos::detail {

ssize_t ReadAhead::Read(int fd, char* out, size_t count) {
  if (count == 0) return 0;
  if (position < start || position >= start + off_t(length)) {
    size_t size = kBlockBytes;
    if (position == read_end) {
      // Small reads straight through from 0 fetch blocks of 4096, 8192, then 16384 bytes.
      read_on_bytes = std::min(read_on_bytes * 2, kReadOnBytes);
      size = read_on_bytes;
    }
    // A read of a block or more goes straight into the program's buffer.
    if (count >= size) {
      const ssize_t n = pread(fd, out, count, position);
      if (n > 0) {
        position += n;
        read_end = position;
      }
      return n;
    }
    if (capacity < size) {
      block = std::make_unique_for_overwrite<char[]>(size);
      capacity = size;
    }
    // Emptied before the block is overwritten, so that after a failed read the old range matches
    // no position.
    length = 0;
    const ssize_t n = pread(fd, block.get(), size, position);
    if (n <= 0) return n;
    start = position;
    length = size_t(n);
    read_end = start + off_t(length);
  }
  const size_t held = size_t(start + off_t(length) - position);
  // Can be fewer than asked even before the file's end; the rest takes another call.
  const size_t n = std::min(count, held);
  std::memcpy(out, block.get() + (position - start), n);
  position += off_t(n);
  return ssize_t(n);
}

}  // namespace pc::dos::detail
