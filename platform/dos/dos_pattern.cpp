/*
 * Compiles search text into an 11-character pattern and compares padded names with it position by
 * position. The text is split at its first dot, and each half fills its own slice of a
 * blank-filled array. Places left blank match only blanks in a name, so "FOO" does not find
 * "FOOD".
 */
#include "platform/dos/dos_pattern.h"

#include <algorithm>

namespace mopkit::dos {

namespace {

// Fills one part (base or extension) of the padded form from the pattern
// text; false when the text does not fit or holds a character no name has.
bool FillPart(std::string_view text, std::span<char> part) {
  size_t at = 0;
  for (const char c : text) {
    if (c == '*') {
      // "FO*X" becomes "FO" and six '?'; the X is never checked, not even for being a name
      // character.
      std::fill(part.begin() + static_cast<std::ptrdiff_t>(at), part.end(), '?');
      return true;
    }
    if (at == part.size()) return false;
    if (c != '?' && !IsDosNameChar(c)) return false;
    part[at++] = c;
  }
  return true;
}

}  // namespace

std::optional<PaddedName> CompilePattern(std::string_view pattern) {
  if (pattern == "." || pattern == "..") return PadName(pattern);
  const auto dot = pattern.find('.');
  const std::string_view base = pattern.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  // "FOO" and "FOO." compile alike, to a blank extension; ".TXT" and "A.B.C" are refused.
  if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  PaddedName padded;
  padded.fill(' ');
  if (!FillPart(base, std::span(padded).first(8)) ||
      !FillPart(extension, std::span(padded).subspan(8))) {
    return std::nullopt;
  }
  return padded;
}

bool Matches(const PaddedName& pattern, const PaddedName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool ExtensionMatches(const PaddedName& pattern, std::string_view extension) {
  for (size_t i = 0; i < 3; ++i) {
    const char wanted = pattern[8 + i];
    // Places past the extension's end count as blanks: "C" meets the pattern "C?", "CPP" does not.
    if (wanted != '?' && wanted != (i < extension.size() ? extension[i] : ' ')) return false;
  }
  return true;
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace mopkit::dos
