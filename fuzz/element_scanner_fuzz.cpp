// Scans any bytes with the element scanner that finishes a cut escape
// sequence or UTF-8 character, and checks it against itself: every answer
// lies between the position and the end; a position between two elements is
// its own answer; scanning from any element start gives what scanning from
// the beginning gives; and the elements found one after another tile the
// bytes, a well-formed UTF-8 character being one element.
//
// Input: the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/terminal/escape_sequences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The element starts, each found as the end of the element before it.
  std::vector<size_t> starts{0};
  while (starts.back() < size) {
    const size_t next = mopkit::ElementEnd(bytes, starts.back() + 1, starts.back());
    if (next <= starts.back() || next > size) abort();
    // A whole UTF-8 character is one element, no more and no less.
    if (const auto character = mopkit::DecodeUtf8At(bytes, starts.back());
        character && character->length > 1 && next != starts.back() + character->length) {
      abort();
    }
    starts.push_back(next);
  }
  size_t element = 0;
  for (size_t position = 0; position <= size; ++position) {
    while (element + 1 < starts.size() && starts[element + 1] <= position) ++element;
    const bool between = starts[element] == position;
    const size_t expected = between ? position : starts[element + 1];
    if (mopkit::ElementEnd(bytes, position) != expected) abort();
    if (mopkit::ElementEnd(bytes, position, starts[element]) != expected) abort();
  }
  return 0;
}
