#include <fcntl.h>

#include <algorithm>
#include <memory>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_pattern.h"
#include "platform/dos/host_directory.h"

namespace mopkit::dos {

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

// What a subdirectory's "." and ".." are named; they are in no name table.
const DirectoryNames::Entry kDotEntries[] = {{"", "."}, {"", ".."}};

}  // namespace

DosError DosKernel::find_first(std::string_view spec, uint8_t mask, FindCursor& cursor,
                               FindData& found) {
  Location location;
  if (const DosError error = locate(spec, location); error != DosError::kNone) return error;
  const auto pattern = CompilePattern(location.last);
  counted_search_ = 0;
  // The drive has no volume label, so a search for one finds nothing.
  if (!pattern || mask == kVolumeLabel) return DosError::kNoMoreFiles;
  // Listed, checked and deleted later through one descriptor: what the
  // program is shown is what this directory held.
  const auto held = hold_directory(location.directory);
  if (!held) return DosError::kPathNotFound;
  // Only entries of a matching extension are named and looked at; the others
  // cannot match, and naming them later gives them the same names.
  auto listing = ReadHostDirectory(
      *held,
      [&pattern](std::string_view host) {
        return ExtensionMatches(*pattern, DosExtensionOf(host));
      },
      break_check_);
  if (!listing) return DosError::kPathNotFound;

  Search search;
  search.mask = mask;
  search.directory = held;
  search.host_directory = host_path(location.directory);
  search.names = &names_of(location.directory);
  if (!location.directory.empty() && (mask & kDirectory) != 0) {
    HostDir parent = location.directory;
    parent.pop_back();
    for (const auto& [dots, host] : {std::pair{&kDotEntries[0], search.host_directory},
                                     std::pair{&kDotEntries[1], host_path(parent)}}) {
      struct stat status {};
      if (Matches(*pattern, dots->padded()) && stat_at_(AT_FDCWD, host.c_str(), status, 0) == 0) {
        search.delivered.push_back(
            Search::Shown(dots, FindDataOf(std::string(dots->dos()), status, kDirectory)));
      }
    }
  }
  search.pending = search.names->name(std::move(*listing));
  std::erase_if(search.pending, [&pattern](const DirectoryNames::Entry* name) {
    return !Matches(*pattern, name->padded());
  });
  std::make_heap(search.pending.begin(), search.pending.end(), Search::DosNameAfter);
  if (!deliver_through(search, 0)) return DosError::kNoMoreFiles;

  if (++last_search_ == 0) ++last_search_;  // 0 never names a search
  search.id = last_search_;
  counted_search_ = last_search_;
  if (searches_.size() == kMaxSearches) searches_.pop_front();
  searches_.push_back(std::move(search));
  cursor = {.search = last_search_, .next = 0};
  return find_next(cursor, found);
}

DosError DosKernel::find_next(FindCursor& cursor, FindData& found) {
  const auto search = std::find_if(searches_.begin(), searches_.end(),
                                   [&](const Search& s) { return s.id == cursor.search; });
  if (search == searches_.end() || !deliver_through(*search, cursor.next))
    return DosError::kNoMoreFiles;
  const Search::Delivered& delivered = search->delivered[cursor.next++];
  found = {.attribute = delivered.attribute,
           .time = delivered.time,
           .date = delivered.date,
           .size = delivered.size,
           .name = std::string(delivered.name->dos())};
  return DosError::kNone;
}

bool DosKernel::deliver_through(Search& search, size_t position) {
  while (search.delivered.size() <= position && !search.pending.empty()) {
    std::pop_heap(search.pending.begin(), search.pending.end(), Search::DosNameAfter);
    const DirectoryNames::Entry* name = search.pending.back();
    search.pending.pop_back();
    if (const auto delivered = listing_of(search, *name)) search.delivered.push_back(*delivered);
  }
  return search.delivered.size() > position;
}

std::optional<DosKernel::Search::Delivered> DosKernel::listing_of(
    Search& search, const DirectoryNames::Entry& name) {
  const std::string host(name.host());
  bool vanished = false;
  const auto entry = inspect(search.directory->descriptor(), host.c_str(),
                             search.host_directory / host, &vanished);
  // An entry removed since the directory was read is still shown, as the
  // snapshot holds it, but as nothing that any file could be taken for.
  struct stat status {};
  EntryIdentity identity;
  uint8_t attributes = DefaultStoredBits(false, host);
  if (entry) {
    status = entry->status;
    identity = entry->identity;
    attributes = AttributesOf(status, ReadStoredAttributes(entry->path), host);
  } else if (!vanished) {
    return std::nullopt;
  }
  if (!MaskAdmits(search.mask, attributes)) return std::nullopt;
  // What the program is shown is what a delete of this name may remove.
  if (auto* current = search.names->find_host(host);
      current != nullptr && current->dos() == name.dos()) {
    search.names->list(*current, {.identity = identity, .directory = search.directory});
  }
  return Search::Shown(&name, FindDataOf({}, status, attributes));
}

}  // namespace mopkit::dos
