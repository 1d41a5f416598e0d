#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/directory_names.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_directory.h"
#include "platform/dos/listed_file.h"
#include "platform/dos/removal.h"

namespace mopkit {

namespace dos {

// Drive C:, counting A: as 0 as function 19h does. No other drive exists.
inline constexpr uint8_t kDriveC = 2;
// The longest current directory DOS can report (without drive and leading backslash).
inline constexpr size_t kMaxDirectoryLength = 63;
// Searches that a program dropped are forgotten, oldest first, beyond this.
inline constexpr size_t kMaxSearches = 16;
// Listed directories held open, the most recently listed ones; beyond this a
// program walking a whole tree would run out of descriptors.
inline constexpr size_t kMaxHeldDirectories = 32;
// Sizes beyond what the find data's signed double word shows.
inline constexpr uint32_t kMaxFileSize = 2'147'483'647;

// What a search delivers of one entry: the visible part of DOS's find data.
struct FindData {
  uint8_t attribute = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  std::string name;
  bool operator==(const FindData&) const = default;
};

// Where a search stands: its snapshot and the entry that find next delivers.
struct FindCursor {
  uint32_t search = 0;
  uint32_t next = 0;
};

// DOS over the host file system: paths, names, attributes, searches and the
// current directory of drive C:. Nothing here knows registers or memory.
class DosKernel {
 public:
  // Drive C: is the host root and the current directory the working
  // directory, unless that cannot be written in DOS's 63 characters: then
  // drive C: is rooted at the working directory itself.
  explicit DosKernel(const std::filesystem::path& working_dir);

  const std::filesystem::path& drive_root() const { return root_; }
  uint8_t current_drive() const { return kDriveC; }

  // Drive 0 is the current drive, 1 is A:. The directory comes without drive
  // and leading backslash, empty at the root.
  DosError current_directory(uint8_t drive, std::string& directory);
  DosError delete_file(std::string_view path);
  DosError make_directory(std::string_view path);
  DosError remove_directory(std::string_view path);
  DosError change_directory(std::string_view path);
  DosError get_attributes(std::string_view path, uint8_t& attributes);
  DosError set_attributes(std::string_view path, uint8_t attributes);
  DosError find_first(std::string_view spec, uint8_t mask, FindCursor& cursor, FindData& found);
  DosError find_next(FindCursor& cursor, FindData& found);

  // For a host that speaks of what the program lists, beside it: how many
  // names the last search found or has yet to look at, however far the
  // program read it (names it looked at and its attributes left out are not
  // counted; those it never reached are); the file a path names as the
  // last search that listed it found it, opened only while it is still that
  // file, looked for in the directory it was listed in; and the size that
  // listing showed. Nothing here names entries or reads directories.
  size_t matched_by_last_search() const;
  ListedFile open_listed(std::string_view path);
  std::optional<int64_t> listed_size(std::string_view path);

  // The host file that a DOS path names, for reading; nothing where DOS
  // would not find a file.
  std::optional<std::filesystem::path> host_file(std::string_view path);
  // That file opened for reading, through its directory's descriptor: only
  // a regular file (never a link, a pipe or a device, so an open never
  // waits), and only the very entry the path resolved to. Not open where
  // DOS would not find a file or the entry changed in between.
  OwnedFd open_for_reading(std::string_view path);

  // fstatat, as the kernel stats every host entry it shows, checks or
  // deletes; a test puts its own in to make one file look like another.
  using StatAt =
      std::function<int(int directory, const char* name, struct stat& status, int flags)>;
  void set_stat_at(StatAt stat_at) { stat_at_ = std::move(stat_at); }

  void set_removal_policy(RemovalPolicy policy) { removal_ = std::move(policy); }
  // Runs at short intervals while a directory is read, so that a break
  // typed meanwhile is seen.
  void set_break_check(std::function<void()> check) { break_check_ = std::move(check); }

 private:
  // Host names of the directories from the drive's root down.
  using HostDir = std::vector<std::string>;

  struct Location {
    HostDir directory;
    std::string last;  // upper case, trailing blanks dropped; empty for the root itself
  };

  struct HostEntry {
    std::filesystem::path path;
    struct stat status {};   // of what DOS sees: a symbolic link's target
    struct stat entry {};    // of the directory entry itself
    EntryIdentity identity;  // of the directory entry itself
  };

  struct Resolved {
    DirectoryNames::Entry* name = nullptr;
    DirectoryNames* names = nullptr;  // the table the entry is in
    HostEntry host;
  };

  // A search's snapshot: the entries that match, read once, and their order
  // made only as far as find next asks for it. An entry is stat'ed, tested
  // against the mask and recorded as listed when its turn comes, because a
  // scan may stop long before the last one. The names stay in the name
  // table, whose entries outlive any search.
  struct Search {
    // An entry delivered: its names and what the find data shows of it.
    struct Delivered {
      const DirectoryNames::Entry* name = nullptr;
      uint8_t attribute = 0;
      uint16_t time = 0;
      uint16_t date = 0;
      uint32_t size = 0;
    };
    static Delivered Shown(const DirectoryNames::Entry* name, const FindData& data) {
      return {.name = name,
              .attribute = data.attribute,
              .time = data.time,
              .date = data.date,
              .size = data.size};
    }
    // The heap's order: the entry whose DOS name comes first is on top.
    static bool DosNameAfter(const DirectoryNames::Entry* a, const DirectoryNames::Entry* b) {
      return b->dos() < a->dos();
    }

    uint32_t id = 0;
    uint8_t mask = 0;
    std::shared_ptr<const HeldDirectory> directory;
    std::filesystem::path host_directory;
    DirectoryNames* names = nullptr;
    // The matches not reached yet, as a heap with the first by DOS name on top.
    std::vector<DirectoryNames::Entry*> pending;
    std::vector<Delivered> delivered;
  };

  // The entry a path names among the names given so far, and what its
  // listing saw, if it was listed.
  struct ListedEntry {
    const DirectoryNames::Entry* name;
    const DirectoryNames::Entry::Listing* listing;
  };
  std::optional<ListedEntry> listed_entry(std::string_view path);
  // Delivers the search's entries up to `position`; false when it has fewer.
  bool deliver_through(Search& search, size_t position);
  // What find next shows of a pending match, taken as listed; none when it
  // is not there to show or the search's attributes leave it out.
  std::optional<Search::Delivered> listing_of(Search& search, const DirectoryNames::Entry& name);
  // Where a path leads: through the host's directories as they are now, or
  // `as_named` only through the names the kernel has given, whatever the
  // host holds now.
  DosError locate(std::string_view dos_path, Location& location, bool as_named = false);
  // The one existing entry a path without wildcards names.
  DosError resolve(std::string_view path, Resolved& target);
  std::optional<HostDir> directory_at(const Location& location);
  std::optional<Resolved> entry_at(const Location& location);
  std::filesystem::path host_path(const HostDir& directory) const;
  // A directory's name table, made empty on first use: entries are named
  // when a search or a lookup first needs their extension.
  DirectoryNames& names_of(const HostDir& directory);
  DirectoryNames::Entry* find_name(const HostDir& directory, std::string_view dos_name);
  // The entry `name` of the open `directory` (or a path, with AT_FDCWD);
  // `path` is where it lies on the host; `vanished` tells whether the entry
  // itself is gone, when there is nothing.
  std::optional<HostEntry> inspect(int directory, const char* name,
                                   const std::filesystem::path& path,
                                   bool* vanished = nullptr) const;
  std::optional<HostEntry> inspect(const std::filesystem::path& path) const;
  bool within_root(const std::filesystem::path& path) const;
  // The directory opened now, if it lies on the drive.
  std::shared_ptr<const HeldDirectory> open_directory(const HostDir& directory) const;
  // The same, kept open for the entries that a search lists in it.
  std::shared_ptr<const HeldDirectory> hold_directory(const HostDir& directory);
  std::string dos_path_of(const HostDir& directory);
  // Removes (or moves aside, or not at all on a dry run) the checked entry;
  // what became of it is `removed_as()`'s where it worked.
  Attempt remove_entry(const HeldDirectory& directory, const std::string& name,
                       const std::filesystem::path& directory_path, const struct stat& entry);
  // What a removal that went is reported as, under the policy.
  Removal::Outcome removed_as() const;
  void report(Removal removal) const;
  // A delete refused because its path leads nowhere now: reported as the
  // entry was named, where the kernel has named the directories on its way.
  void report_unreachable(std::string_view path);

  std::filesystem::path root_;
  HostDir current_;
  // One name table per host directory, by host path.
  std::unordered_map<std::string, DirectoryNames> names_;
  std::deque<Search> searches_;
  uint32_t last_search_ = 0;
  // The search that matched_by_last_search counts: none (0) when the last
  // find first found nothing.
  uint32_t counted_search_ = 0;
  // Most recently listed last. Entries refer to theirs weakly, so that the
  // oldest can be let go.
  std::deque<std::shared_ptr<const HeldDirectory>> held_;
  RemovalPolicy removal_;
  std::function<void()> break_check_;
  StatAt stat_at_ = [](int directory, const char* name, struct stat& status, int flags) {
    return ::fstatat(directory, name, &status, flags);
  };
};

}  // namespace dos
}  // namespace mopkit
