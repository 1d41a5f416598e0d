#include "platform/terminal/cell_width.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/core/utf8.h"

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
  const auto character = DecodeUtf8At(text, at);
  return character ? std::pair{character->code, character->length}
                   : std::pair{U'\uFFFD', size_t{1}};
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

}  // namespace

size_t CellStartAt(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[at])) &&
        WidthOf(DecodeAt(text, at).first) > 0)
      break;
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
