#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace mopkit {

// One character of UTF-8 text: its code point and how many bytes it takes.
struct Utf8Character {
  char32_t code;
  size_t length;
};

// The well-formed character that starts at byte `at` of `text`: none where
// the bytes there make no character (a continuation byte, a lead byte cut
// short, an overlong form, a surrogate or a code point past U+10FFFF).
std::optional<Utf8Character> DecodeUtf8At(std::string_view text, size_t at);

}  // namespace mopkit
