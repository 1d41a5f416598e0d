#pragma once

#include <filesystem>
#include <optional>

#include "platform/core/machine.h"

namespace mopkit {

// What the BIOS keeps beside the data area: the printer on LPT1, a host
// file that printing appends to, or none.
struct BiosState {
  std::optional<std::filesystem::path> printer;
};

void InstallBiosServices(Machine& machine,
                         BiosState& state);  // ints 10h (mode), 11h, 12h, 17h, 05h
void InstallBiosScroll(Machine& machine);    // int 10h functions 06h and 07h

}  // namespace mopkit
