#include "platform/dos/dos_names.h"

#include <algorithm>
#include <utility>

namespace mopkit::dos {

namespace {

constexpr std::string_view kNamePunctuation = "!#$%&'()-@^_`{}~";

// Keeps what DOS allows in a name, drops blanks and dots, and stands one
// underscore in for anything else (a run of non-ASCII bytes is one character
// to the user, so it becomes one underscore).
std::string AliasPart(std::string_view text) {
  std::string part;
  bool in_foreign_run = false;
  for (const char c : text) {
    const bool foreign = static_cast<unsigned char>(c) >= 0x80;
    if (foreign && in_foreign_run) continue;
    in_foreign_run = foreign;
    if (c == ' ' || c == '.') continue;
    const char upper = UpperAsciiChar(c);
    part.push_back(IsDosNameChar(upper) ? upper : '_');
  }
  return part;
}

// The host name without its leading dots, split at its last dot.
std::pair<std::string_view, std::string_view> SplitHostName(std::string_view host_name) {
  const auto first = host_name.find_first_not_of('.');
  const std::string_view rest = first == std::string_view::npos ? "" : host_name.substr(first);
  const auto dot = rest.rfind('.');
  if (dot == std::string_view::npos) return {rest, {}};
  return {rest.substr(0, dot), rest.substr(dot + 1)};
}

// The extension as DosExtensionOf describes it: kept where DOS can show it
// exactly, else cut and marked.
std::string ExtensionPart(std::string_view extension) {
  const auto end = extension.find_last_not_of(' ');
  const std::string_view shown = end == std::string_view::npos ? "" : extension.substr(0, end + 1);
  std::string part = UpperAscii(shown);
  if (part.size() <= 3 && std::all_of(part.begin(), part.end(), IsDosNameChar)) return part;
  part = AliasPart(shown);
  part.resize(std::min<size_t>(part.size(), 2));
  return part + '~';
}

}  // namespace

bool IsDosNameChar(char c) {
  // Asked of every byte of every name a large directory lists.
  static constexpr auto kNameChars = [] {
    std::array<bool, 256> chars{};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      chars[static_cast<unsigned char>(letter)] = true;
    for (char digit = '0'; digit <= '9'; ++digit) chars[static_cast<unsigned char>(digit)] = true;
    for (const char mark : kNamePunctuation) chars[static_cast<unsigned char>(mark)] = true;
    return chars;
  }();
  return kNameChars[static_cast<unsigned char>(c)];
}

bool IsValidShortName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > 3) return false;
    if (!std::all_of(extension.begin(), extension.end(), IsDosNameChar)) return false;
  }
  return std::all_of(base.begin(), base.end(), IsDosNameChar);
}

std::optional<std::string> PlainNameOf(std::string_view host_name) {
  if (host_name.size() > 12) return std::nullopt;
  std::string upper = UpperAscii(host_name);
  if (!IsValidShortName(upper)) return std::nullopt;
  return upper;
}

PaddedName PadName(std::string_view dos_name) {
  PaddedName padded;
  padded.fill(' ');
  if (dos_name == "." || dos_name == "..") {
    std::copy(dos_name.begin(), dos_name.end(), padded.begin());
    return padded;
  }
  const auto dot = dos_name.find('.');
  const std::string_view base = dos_name.substr(0, std::min<size_t>(dot, 8));
  std::copy(base.begin(), base.end(), padded.begin());
  if (dot != std::string_view::npos) {
    const std::string_view extension = dos_name.substr(dot + 1, 3);
    std::copy(extension.begin(), extension.end(), padded.begin() + 8);
  }
  return padded;
}

AliasStem StemOf(std::string_view host_name) {
  const auto [base, extension] = SplitHostName(host_name);
  AliasStem stem{.base = AliasPart(base), .extension = ExtensionPart(extension)};
  if (stem.base.empty()) stem.base.push_back('_');
  return stem;
}

std::string AliasFrom(const AliasStem& stem, uint32_t number) {
  const std::string digits = std::to_string(number);
  std::string alias = stem.base.substr(0, KeptOfBase(digits.size())) + "~" + digits;
  if (!stem.extension.empty()) alias += "." + stem.extension;
  return alias;
}

// The one written in upper case already keeps it; otherwise the first in
// byte order does, so the choice does not depend on the order the directory
// lists them in.
bool KeepsPlainName(std::string_view candidate, std::string_view other, std::string_view upper) {
  const bool candidate_exact = candidate == upper;
  const bool other_exact = other == upper;
  if (candidate_exact != other_exact) return candidate_exact;
  return candidate < other;
}

std::string MakeAlias(std::string_view host_name, int number) {
  return AliasFrom(StemOf(host_name), static_cast<uint32_t>(number));
}

std::string DosExtensionOf(std::string_view host_name) {
  return ExtensionPart(SplitHostName(host_name).second);
}

}  // namespace mopkit::dos
