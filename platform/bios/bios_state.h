#pragma once

#include <filesystem>
#include <optional>

#include "platform/core/machine.h"

namespace mopkit {

// What the BIOS keeps beside the data area: the printer on LPT1, a host
// file that printing appends to, or none, and whether the last print to it
// failed (the printer reports an I/O error until one succeeds).
struct BiosState {
  std::optional<std::filesystem::path> printer;
  bool printer_failed = false;
};

void InstallBiosServices(Machine& machine,
                         BiosState& state);  // ints 10h (mode), 11h, 12h, 17h, 05h
void InstallBiosScroll(Machine& machine);    // int 10h functions 06h and 07h

}  // namespace mopkit
