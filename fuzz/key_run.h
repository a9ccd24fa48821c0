// What the two key-driven fuzz targets share: VEXLOADI run headless from
// start to end on a scratch drive C:, its keys and pointer moves taken from
// the fuzzer's bytes one item a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_target {

// The key script of `size` bytes: each byte one key, pick, button or move
// that the viewer and the file manager react to, then Esc enough to leave
// every dialog and the program.
std::string KeysFromBytes(const uint8_t* data, size_t size);

// The scratch folder of this process (made once, emptied by the caller).
const std::string& ScratchFolder();
// Empties the scratch folder.
void EmptyScratchFolder();
// Writes `size` bytes into a file of the scratch folder.
void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Runs VEXLOADI with `argument` ("" for the file manager) on the scratch
// folder as drive C:, typing `keys`. Returns its exit code.
int RunVexloadi(const std::string& argument, const std::string& keys);

}  // namespace fuzz_target
