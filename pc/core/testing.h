// Hooks for tests of program code that run without RunProgram.
#pragma once

#include <map>
#include <string>

namespace pc::testing {

void SetProgramStart(const std::string& path, const std::string& tail,
                     const std::map<std::string, std::string>& environment = {});

}  // namespace pc::testing

#include <memory>

#include "pc/core/machine.h"

namespace pc::testing {

// A front end for in-process tests: a blocked key read is answered with
// Esc at once, polling never finds a key, nothing is written anywhere.
std::unique_ptr<FrontEnd> MakeAnsweringFrontEnd();

// Boots a fresh machine with that front end.
void BootTestMachine(const Settings& settings = Settings{});

}  // namespace pc::testing
