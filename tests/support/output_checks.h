#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit::e2e {

// Something in a terminal output stream that is not a glyph, an
// ESC-introduced sequence, CR, LF, BS or BEL: a byte of the screen's
// contents that reached the terminal raw.
struct StrayControl {
  size_t offset = 0;
  std::string what;     // "byte 09h", "invalid UTF-8", "C1 control U+009B", ...
  std::string context;  // the bytes around it, escaped
};

std::optional<StrayControl> FindStrayControl(std::string_view output);

// The terminal modes that the stream switched away from a terminal's
// defaults and left so (cursor hidden, application cursor keys, autowrap
// off, the alternate screen, a cursor shape, a scroll region, ...), named.
std::vector<std::string> ModesLeftChanged(std::string_view output);

// The stream with control bytes written as <1B> and the like, for messages.
std::string Escaped(std::string_view bytes);

}  // namespace mopkit::e2e
