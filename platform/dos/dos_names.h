#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_record.h"

namespace mopkit::dos {

// The rules of DOS's names for host entries: which host names DOS shows as
// themselves, and the aliases of the others.

// A name in the 11-character form DOS compares names in: base blank-filled
// to 8, extension blank-filled to 3, no dot.
using PaddedName = std::array<char, 11>;

bool IsDosNameChar(char c);
// An upper-case 8.3 name of DOS's name characters ("." and ".." are not).
bool IsValidShortName(std::string_view name);
// The host name upper-cased, where that is a valid 8.3 name: its DOS name
// unless a case twin keeps it. Nothing for a name that needs an alias.
std::optional<std::string> PlainNameOf(std::string_view host_name);
// "FOO.TXT" as "FOO     TXT"; "." and ".." keep their dots.
PaddedName PadName(std::string_view dos_name);
// What an alias keeps of a host name: the base (never empty) and the
// extension, both of DOS's name characters and upper case.
struct AliasStem {
  std::string base;
  std::string extension;
};
AliasStem StemOf(std::string_view host_name);
// How much of the base an alias with a number of this many digits keeps.
constexpr size_t KeptOfBase(size_t digits) { return digits < 7 ? 7 - digits : 0; }
// The alias BASE~N.EXT of a stem.
std::string AliasFrom(const AliasStem& stem, uint32_t number);
// The alias BASE~N.EXT made from a host name.
std::string MakeAlias(std::string_view host_name, int number);
// The extension of a host name's DOS name, alias or not. Names with other
// extensions never compete for a DOS name, so each extension can be named
// apart from the others. An extension of at most three name characters (any
// case, trailing blanks dropped) is kept; any other becomes its first two
// characters and a '~', which no extension that DOS could type has by
// accident: *.QWK finds exactly the host names ending in .qwk.
std::string DosExtensionOf(std::string_view host_name);
// Of two host names that upper-case to the same valid name `upper`, whether
// `candidate` keeps it as its DOS name rather than `other`.
bool KeepsPlainName(std::string_view candidate, std::string_view other, std::string_view upper);

}  // namespace mopkit::dos
