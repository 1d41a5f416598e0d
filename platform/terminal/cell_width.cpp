#include "platform/terminal/cell_width.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mopkit {

namespace {

// One character of the text: where it starts, its length and its width.
struct Character {
  size_t at;
  size_t length;
  int cells;
};

// The code point at `at` and its length; an invalid byte stands alone as
// U+FFFD.
std::pair<char32_t, size_t> DecodeAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return {U'\uFFFD', 1};
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {U'\uFFFD', 1};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {U'\uFFFD', 1};
  }
  return {code, length};
}

int WidthOf(char32_t code) {
  if (code < 0x80) return code >= 0x20 && code < 0x7F ? 1 : 0;
  // The C.UTF-8 locale ships with the C library itself, so it is there even
  // where no other locale was generated.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return 1;
  const locale_t before = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(code));
  uselocale(before);
  // Unprintable: the rows never hold one, but a cell is the safe guess.
  return width < 0 ? 1 : width;
}

std::vector<Character> CharactersOf(std::string_view text) {
  std::vector<Character> characters;
  for (size_t at = 0; at < text.size();) {
    const auto [code, length] = DecodeAt(text, at);
    characters.push_back({at, length, WidthOf(code)});
    at += length;
  }
  return characters;
}

bool StartsCharacter(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) != 0x80; }

}  // namespace

size_t CellStartAt(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0) {
    if (StartsCharacter(text[at]) && WidthOf(DecodeAt(text, at).first) > 0) break;
    --at;
  }
  return at;
}

int CellsOf(std::string_view text) {
  int cells = 0;
  for (size_t at = 0; at < text.size();) {
    const auto [code, length] = DecodeAt(text, at);
    cells += WidthOf(code);
    at += length;
  }
  return cells;
}

std::string_view FirstCells(std::string_view text, int cells) {
  int used = 0;
  for (size_t at = 0; at < text.size();) {
    const auto [code, length] = DecodeAt(text, at);
    used += WidthOf(code);
    if (used > cells) return text.substr(0, at);
    at += length;
  }
  return text;
}

std::string_view LastCells(std::string_view text, int cells) {
  const std::vector<Character> characters = CharactersOf(text);
  int used = 0;
  size_t start = text.size();
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
    used += it->cells;
    if (used > cells) break;
    // Only a character that takes a cell may begin the end that is kept.
    if (it->cells > 0) start = it->at;
  }
  return text.substr(start);
}

}  // namespace mopkit
