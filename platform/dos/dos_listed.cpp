/*
 * Works with names that a search has already shown the program, and opens the host files behind
 * them. listed_entry resolves a DOS path to its name-table entry and to the listing recorded there
 * when a search delivered it; open_listed and listed_size build on that pair. open_for_reading
 * looks the entry up afresh instead, so it needs no earlier search.
 */
#include <algorithm>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_pattern.h"

namespace mopkit::dos {

std::optional<DosKernel::ListedEntry> DosKernel::listed_entry(std::string_view path) {
  Location location;
  if (locate(path, location, true) != DosError::kNone) return std::nullopt;
  auto& names = names_of(location.directory);
  const auto* name = names.find_dos(location.last);
  const auto* listing = name != nullptr ? names.listing(*name) : nullptr;
  if (listing == nullptr) return std::nullopt;
  return ListedEntry{.name = name, .listing = listing};
}

size_t DosKernel::matched_by_last_search() const {
  const auto search = std::find_if(searches_.begin(), searches_.end(),
                                   [&](const Search& s) { return s.id == counted_search_; });
  // find_first zeroes counted_search_ once it has a location and sets it again only after a first
  // entry is delivered, so a search that found nothing counts 0, as does one already dropped from
  // searches_.
  if (counted_search_ == 0 || search == searches_.end()) return 0;
  // The "." and ".." entries carry an empty host name. With 5 delivered, 2 of them dots, and 4
  // pending, the result is 5 - 2 + 4 = 7.
  const auto dots =
      std::count_if(search->delivered.begin(), search->delivered.end(),
                    [](const Search::Delivered& d) { return d.name->host().empty(); });
  return search->delivered.size() - static_cast<size_t>(dots) + search->pending.size();
}

ListedFile DosKernel::open_listed(std::string_view path) {
  const auto listed = listed_entry(path);
  if (!listed) return {};
  // The listing does not keep its directory open. Once the last holder lets go, lock() yields
  // nothing and the caller still learns the host name.
  const auto directory = listed->listing->directory.lock();
  if (!directory) {
    return {.state = ListedFile::State::kNotListed, .host_name = std::string(listed->name->host())};
  }
  return OpenListedEntry(directory->descriptor(), listed->name->host(), listed->listing->identity);
}

std::optional<int64_t> DosKernel::listed_size(std::string_view path) {
  const auto listed = listed_entry(path);
  if (!listed) return std::nullopt;
  return listed->listing->identity.size;
}

OwnedFd DosKernel::open_for_reading(std::string_view path) {
  Location location;
  if (locate(path, location) != DosError::kNone || HasWildcards(location.last)) return {};
  const auto found = entry_at(location);
  if (!found || found->name == nullptr) return {};
  const auto directory = open_directory(location.directory);
  if (!directory) return {};
  return std::move(
      OpenListedEntry(directory->descriptor(), found->name->host(), found->host.identity).fd);
}

}  // namespace mopkit::dos
