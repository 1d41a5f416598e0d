#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// A message line of the run: bright white on black, centred on its row.
void ShowMessage(int16_t row, const std::string& text);

}  // namespace mopkit
