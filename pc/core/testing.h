// Hooks for tests of program code that run without RunProgram.
#pragma once

#include <map>
#include <string>

#include "pc/boundary.h"

namespace pc::testing {

void SetProgramStart(const std::string& path, const std::string& tail,
                     const std::map<std::string, std::string>& environment = {});

}  // namespace pc::testing

#include <memory>

#include "pc/core/machine.h"

namespace pc::testing {

// The drivers of a PC the programs run on.
constexpr ResidentDrivers kProgramDrivers{.adi_display = true, .dos_mouse = true};

// Boots a fresh machine with those drivers and the front end given. Without
// one, a blocked key read is answered with Esc at once, polling never finds
// a key, and nothing is written anywhere. Tests boot through
// tests/support/machine.h, which builds on this.
void BootTestMachine(const Settings& settings = Settings{},
                     const ResidentDrivers& drivers = kProgramDrivers,
                     std::unique_ptr<FrontEnd> front = nullptr);

}  // namespace pc::testing
