// Hooks for tests of program code that run without RunProgram.
#pragma once

#include <map>
#include <string>

namespace pc::testing {

void SetProgramStart(const std::string& path, const std::string& tail,
                     const std::map<std::string, std::string>& environment = {});

}  // namespace pc::testing
