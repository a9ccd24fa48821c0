// A real drawing or slide drawn in-process as the viewer shows it when the
// file is opened: one viewport over the graphics area of the default
// display mode, a drawing at its stored view, a slide fitted. What it drew
// is reduced to hashes that a manifest can pin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/machine.h"

namespace pictures_test {

enum class FileKind { kDrawing, kSlide };

struct FilePicture {
  bool opened = false;        // false: refused (the picture then holds the message)
  long vectors = 0;           // vectors handed to the line output
  uint64_t vector_hash = 0;   // over each vector's dots and colour, in order
  uint64_t picture_hash = 0;  // over the framebuffer's pixels
};

// Boots the machine the files are drawn on, one for many files.
void BootPictureMachine(vexlo_test::TestMachine& machine);

// Draws the file's bytes into the framebuffer of that machine (every file
// starts from a cleared screen and a fresh text cursor, so that no file's
// picture depends on the one before).
FilePicture DrawFile(const std::vector<uint8_t>& bytes, FileKind kind);

// Writes the framebuffer as it is now (the last file drawn) as a PNG, with
// the pictures of the PNG files `others` to its right, top-aligned, so that
// they can be looked at side by side; false with the reason in `error`.
bool WritePictureBeside(const std::string& path, const std::vector<std::string>& others,
                        std::string* error);

}  // namespace pictures_test
