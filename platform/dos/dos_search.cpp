#include <fcntl.h>

#include <algorithm>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_pattern.h"
#include "platform/dos/host_directory.h"

namespace mopkit::dos {

namespace fs = std::filesystem;

namespace {

FindData FindDataOf(std::string name, const struct stat& status, uint8_t attributes) {
  const DosDateTime stamp = ToDosDateTime(status.st_mtime);
  uint32_t size = 0;
  if (S_ISREG(status.st_mode)) {
    size = static_cast<uint32_t>(std::min<off_t>(status.st_size, kMaxFileSize));
  }
  return {.attribute = attributes,
          .time = stamp.time,
          .date = stamp.date,
          .size = size,
          .name = std::move(name)};
}

// DOS's attribute mask: ordinary files always match; hidden, system and
// directory entries only when the mask asks for them.
bool MaskAdmits(uint8_t mask, uint8_t attributes) {
  return (attributes & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

}  // namespace

DosError DosKernel::find_first(std::string_view spec, uint8_t mask, FindCursor& cursor,
                               FindData& found) {
  Location location;
  if (const DosError error = locate(spec, location); error != DosError::kNone) return error;
  const auto pattern = CompilePattern(location.last);
  // The drive has no volume label, so a search for one finds nothing.
  if (!pattern || mask == kVolumeLabel) return DosError::kNoMoreFiles;
  const fs::path directory = host_path(location.directory);
  // Listed, checked and deleted later through one descriptor: what the
  // program is shown is what this directory held.
  const auto held = hold_directory(location.directory);
  if (!held) return DosError::kPathNotFound;
  // Only entries of a matching extension are named and looked at; the others
  // cannot match, and naming them later gives them the same names.
  const auto listing = ReadHostDirectory(*held, [&pattern](std::string_view host) {
    return ExtensionMatches(*pattern, DosExtensionOf(host));
  });
  if (!listing) return DosError::kPathNotFound;

  Search search{.id = 0, .entries = {}};
  if (!location.directory.empty() && (mask & kDirectory) != 0) {
    HostDir parent = location.directory;
    parent.pop_back();
    for (const auto& [dots, host] :
         {std::pair{".", directory}, std::pair{"..", host_path(parent)}}) {
      struct stat status {};
      if (Matches(*pattern, PadName(dots)) && stat_at_(AT_FDCWD, host.c_str(), status, 0) == 0) {
        search.entries.push_back(FindDataOf(dots, status, kDirectory));
      }
    }
  }
  const size_t dot_entries = search.entries.size();
  for (DirectoryNames::Entry* name : names_of(location.directory).name(*listing)) {
    if (!Matches(*pattern, name->padded)) continue;
    const auto host = inspect(held->descriptor(), name->host.c_str(), directory / name->host);
    if (!host) continue;
    const uint8_t attributes =
        AttributesOf(host->status, ReadStoredAttributes(host->path), name->host);
    if (!MaskAdmits(mask, attributes)) continue;
    name->listed = {.identity = host->identity, .directory = held};
    search.entries.push_back(FindDataOf(name->dos, host->status, attributes));
  }
  if (search.entries.empty()) return DosError::kNoMoreFiles;
  std::sort(search.entries.begin() + static_cast<std::ptrdiff_t>(dot_entries), search.entries.end(),
            [](const FindData& a, const FindData& b) { return a.name < b.name; });

  if (++last_search_ == 0) ++last_search_;  // 0 never names a search
  search.id = last_search_;
  found = search.entries.front();
  if (searches_.size() == kMaxSearches) searches_.pop_front();
  searches_.push_back(std::move(search));
  cursor = {.search = last_search_, .next = 1};
  return DosError::kNone;
}

DosError DosKernel::find_next(FindCursor& cursor, FindData& found) {
  const auto search = std::find_if(searches_.begin(), searches_.end(),
                                   [&](const Search& s) { return s.id == cursor.search; });
  if (search == searches_.end() || cursor.next >= search->entries.size()) {
    return DosError::kNoMoreFiles;
  }
  found = search->entries[cursor.next++];
  return DosError::kNone;
}

}  // namespace mopkit::dos
