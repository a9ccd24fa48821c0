// Small varied drawings for an archive of any size: each has a few layers
// of a common set, some walls, doors and windows inserted as blocks, room
// names and notes from a vocabulary, and a title block whose attributes
// hold its job number. Drawing n is the same in every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexlo_tools {

std::vector<uint8_t> BuildArchiveDrawing(uint64_t n);

// The job number drawing n's title block holds ("J000123"), a word found in
// no other drawing of the archive.
std::string ArchiveJobNumber(uint64_t n);

// Where drawing n lies in an archive: "P0012/S0003/D0000123.DWG", a hundred
// drawings a folder, a hundred folders a project.
std::string ArchivePath(uint64_t n);

}  // namespace vexlo_tools
