#include "platform/core/utf8.h"

#include <cstdint>

namespace mopkit {

std::optional<Utf8Character> DecodeUtf8At(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return Utf8Character{lead, 1};
  if (!IsUtf8Lead(lead)) return std::nullopt;
  const size_t length = Utf8LengthFromLead(lead);
  if (at + length > text.size()) return std::nullopt;
  char32_t code = Utf8Bits(lead);
  for (size_t i = 1; i < length; ++i) {
    if (!IsUtf8Continuation(byte(at + i))) return std::nullopt;
    code = (code << 6) | Utf8Bits(byte(at + i));
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Utf8Character{code, length};
}

std::string EncodeUtf8(char32_t code) {
  const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  if (length == 1) return std::string(1, static_cast<char>(code));
  // The lead byte's mark: as many one bits as the length, then a zero.
  std::string utf8(length, '\0');
  for (size_t i = length - 1; i > 0; --i) {
    utf8[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  utf8[0] = static_cast<char>(((0xFF << (8 - length)) & 0xFF) | code);
  return utf8;
}

}  // namespace mopkit
