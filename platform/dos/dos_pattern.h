#pragma once

#include <optional>
#include <string_view>

#include "platform/dos/dos_names.h"

namespace mopkit::dos {

// A search pattern in DOS's padded form, '?' for "any character or none".
// '*' fills the rest of its part with '?', so whatever follows it in that
// part is ignored. Nothing when the text is no 8.3 pattern at all.
std::optional<PaddedName> CompilePattern(std::string_view pattern);
bool Matches(const PaddedName& pattern, const PaddedName& name);
// Whether a name with this extension could match at all.
bool ExtensionMatches(const PaddedName& pattern, std::string_view extension);
bool HasWildcards(std::string_view text);

}  // namespace mopkit::dos
