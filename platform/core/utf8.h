#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mopkit {

// What a single byte of UTF-8 text says by itself. Each caller keeps its own
// rule for the bytes that make no well-formed character; these only name the
// forms.

// A continuation byte (80h-BFh, 10xxxxxx): one that never starts a character.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes a character starting with `lead` takes, by the lead byte's
// form alone: 1 for ASCII (00h-7Fh), 2 for 110xxxxx (C0h-DFh), 3 for 1110xxxx
// (E0h-EFh), 4 for F0h-FFh; 0 for a continuation byte. It answers for C0h,
// C1h and F5h-FFh too, which start no well-formed character (IsUtf8Lead).
constexpr size_t Utf8LengthFromLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (IsUtf8Continuation(lead)) return 0;
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Whether `byte` leads a well-formed character of two to four bytes
// (C2h-F4h): not C0h or C1h, which lead only overlong forms of ASCII, nor
// F5h-FFh, which lead only code points past U+10FFFF or no form at all.
constexpr bool IsUtf8Lead(unsigned char byte) { return byte >= 0xC2 && byte <= 0xF4; }

// The bits of the code point that `byte` carries: all seven of an ASCII
// byte, the six low bits of a continuation byte, the bits of a lead byte
// below the mark of its length (Utf8LengthFromLead; for the leads of no
// well-formed character, F8h-FFh, only a mask of three bits).
constexpr char32_t Utf8Bits(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (IsUtf8Continuation(byte)) return byte & 0x3F;
  return byte & (0x7F >> Utf8LengthFromLead(byte));
}

// One character of UTF-8 text: its code point and how many bytes it takes.
struct Utf8Character {
  char32_t code;
  size_t length;
};

// The well-formed character that starts at byte `at` of `text`: none where
// the bytes there make no character (a continuation byte, a lead byte cut
// short, an overlong form, a surrogate or a code point past U+10FFFF).
std::optional<Utf8Character> DecodeUtf8At(std::string_view text, size_t at);

// The shortest UTF-8 form of a code point up to U+10FFFF.
std::string EncodeUtf8(char32_t code);

}  // namespace mopkit
