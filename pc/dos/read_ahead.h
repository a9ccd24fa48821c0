// Bytes of a read-only file read ahead of the program: a program that reads
// a file in small pieces at positions it seeks to (a drawing's tables, 38
// bytes at a time) costs one host read per block instead of a seek and a
// read per piece. The handle's position is kept here, not in the host's
// descriptor, so that a seek costs no host call either. Private to pc/dos.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

namespace pc::dos::detail {

struct ReadAhead {
  // Around a seek the block is small: a drawing's tables are read in
  // pieces at many places. A file read on from where the last host read
  // ended is read in blocks twice as large at each read on, up to the
  // largest: a plot file, read through once a band, soon in the largest
  // blocks; a drawing, whose tables are read on a little before the
  // program seeks elsewhere, in a small one.
  static constexpr size_t kBlockBytes = 4096;
  static constexpr size_t kReadOnBytes = 64 * 1024;

  // The handle's DOS file position.
  off_t position = 0;
  // What is held: the bytes of the file from `start`, `length` of them.
  off_t start = 0;
  size_t length = 0;
  std::unique_ptr<char[]> block;
  size_t capacity = 0;
  // Where the last host read ended, or -1.
  off_t read_end = -1;
  // The block of the next read on (kBlockBytes doubled at every read on, up
  // to kReadOnBytes; seeks keep it).
  size_t read_on_bytes = kBlockBytes;
  // The file, to know another handle's write to it.
  dev_t device = 0;
  ino_t inode = 0;

  // Forgets the bytes held (the file may have changed), not the position.
  void Forget() { length = 0; }
  // Up to `count` bytes at the position into `out`, the position moved on:
  // the bytes read, 0 at the file's end, or -1 with errno as read(2) sets it.
  ssize_t Read(int fd, char* out, size_t count);
};

}  // namespace pc::dos::detail
