#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_directory.h"
#include "platform/dos/number_runs.h"

namespace mopkit::dos {

// Which file an entry is. A file put in its place may get the old inode
// number back, and one rewritten in place keeps it; the change time moves on
// every write, rename and new link, and no user can set it.
struct EntryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t changed_ns = 0;
  int64_t modified_ns = 0;
  off_t size = 0;
  bool operator==(const EntryIdentity&) const = default;
};
EntryIdentity IdentityOf(const struct stat& status);

class HeldDirectory;

// The DOS names of one host directory's entries, found either way: by host
// name and by DOS name. Once given, a DOS name stays with its host entry for
// the rest of the run. To keep a large directory to a few dozen bytes an
// entry, the names are stored back to back in blocks that never move, and
// the indexes hold entry numbers rather than pointers.
class DirectoryNames {
 public:
  struct Entry {
    struct Listing {
      EntryIdentity identity;
      // The directory it was listed in, for as long as the kernel holds it.
      std::weak_ptr<const HeldDirectory> directory;
    };

    Entry() = default;
    Entry(std::string_view host_name, std::string_view dos_name) {
      set_host(host_name);
      set_dos(dos_name);
    }
    // The names, kept as a start and a length each: a large directory has
    // many entries, and a view's full-width length would double their cost.
    std::string_view host() const { return {host_, host_size_}; }
    std::string_view dos() const { return {dos_, dos_size_}; }
    void set_host(std::string_view name) { host_size_ = NameSize(name), host_ = name.data(); }
    void set_dos(std::string_view name) { dos_size_ = NameSize(name), dos_ = name.data(); }
    PaddedName padded() const { return PadName(dos()); }

   private:
    friend class DirectoryNames;
    static uint16_t NameSize(std::string_view name);

    const char* host_ = "";
    const char* dos_ = "";
    uint16_t host_size_ = 0;
    uint16_t dos_size_ = 0;
    // Where the table keeps its listing, counted from 1; 0 for none.
    uint32_t listing_ = 0;
  };

  // Returns the entry of each host name, in the listing's order, giving a
  // DOS name to each host name not seen before. The pointers stay valid for
  // the table's lifetime. When the new entries' names lie in the listing's
  // own buffer, the table keeps that buffer instead of copying the names.
  std::vector<Entry*> name(HostNames&& host_names);
  std::vector<Entry*> name(std::span<const std::string> host_names);
  Entry* find_dos(std::string_view dos_name);
  Entry* find_host(std::string_view host_name);
  // Gives a file that DOS itself has just made its DOS name; an entry that
  // had the name before (and no longer exists) loses it.
  Entry& bind(std::string_view host, std::string_view dos);

  // What the last search that listed the entry saw of it; none when no
  // search has listed it, or when it was deleted since. Kept in a table of
  // its own rather than in the entries, since few of a large directory's
  // entries are ever listed. A pointer stays valid until the next list().
  const Entry::Listing* listing(const Entry& entry) const;
  Entry::Listing* listing(const Entry& entry);
  void list(Entry& entry, Entry::Listing listing);
  void unlist(Entry& entry);
  size_t size() const { return by_dos_.size(); }

 private:
  // A hash index from one of the entry's names (host or DOS) to the entry's
  // number, in open addressing.
  class Index {
   public:
    explicit Index(std::string_view (Entry::*key)() const) : key_(key) {}
    size_t size() const { return count_; }
    // Room for `count` entries without growing.
    void reserve(const std::deque<Entry>& entries, size_t count);
    std::optional<uint32_t> find(const std::deque<Entry>& entries, std::string_view key) const;
    void insert(const std::deque<Entry>& entries, uint32_t entry);
    void erase(const std::deque<Entry>& entries, uint32_t entry);

   private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static size_t HashOf(std::string_view key);
    // The top 16 bits of the name's hash, kept beside each entry number: they
    // settle most comparisons without reading the entry.
    static uint16_t TagOf(size_t hash) { return static_cast<uint16_t>(hash >> 48); }
    void place(uint32_t entry, size_t hash);

    std::string_view (Entry::*key_)() const;
    // The slots, as two arrays rather than one of pairs, so that a slot
    // takes 6 bytes rather than 8: an entry number (kEmpty for a free slot)
    // and its tag.
    std::vector<uint32_t> numbers_;
    std::vector<uint16_t> tags_;
    size_t count_ = 0;
  };

  // Blocks of name bytes; a view into one stays valid as long as the table.
  class Arena {
   public:
    std::string_view add(std::string_view text);
    // A block of names already written, kept as it is; with room made for
    // it first, it does not throw.
    void room_to_adopt() { adopted_.reserve(adopted_.size() + 1); }
    void adopt(MallocBytes block) { adopted_.push_back(std::move(block)); }

   private:
    static constexpr size_t kBlockSize = 64 * 1024;
    std::vector<MallocBytes> blocks_;
    std::vector<MallocBytes> adopted_;
    size_t used_ = kBlockSize;
  };

  // For each alias stem, the last alias number given to it. A stem is the
  // first six characters of the base (at most what an alias keeps of it)
  // and the extension, each padded with blanks; neither can hold a blank of
  // its own. A hash table in open addressing; a slot with no stem is free.
  class StemCounters {
   public:
    using Stem = std::array<char, 9>;
    uint32_t& last(const Stem& stem);

   private:
    struct Slot {
      Stem stem{};
      uint32_t last = 0;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;
  };

  template <typename List>
  std::vector<Entry*> name_list(const List& host_names);
  // Where a new entry's host name is kept: in the buffer of the listing being
  // named when the name lies there (the table will keep that buffer), else in
  // a copy in the arena.
  std::string_view keep(std::string_view host);
  std::optional<uint32_t> number_of_host(std::string_view host_name) const;
  Entry& add(std::string_view host, std::string_view dos);
  void give_alias(std::string_view host);
  // Takes the entry out of both indexes; it stays in memory, unnamed.
  void unlink(uint32_t entry);
  // Forgets a DOS name given up, should it be a number taken.
  void release(std::string_view dos);

  Arena arena_;
  std::vector<Entry::Listing> listings_;
  std::vector<uint32_t> free_listings_;  // numbers of listings given up
  // The listing being named, if any. Once an entry keeps its host name in
  // the listing's buffer, `kept_from_listing_` is set and the table takes
  // the buffer over when the naming ends.
  const HostNames* listing_ = nullptr;
  bool kept_from_listing_ = false;
  std::deque<Entry> entries_;
  // Every entry is in the DOS-name index. Only entries whose host name
  // differs from their DOS name are in the host-name index too: an entry
  // whose host name is its DOS name is found through the DOS-name index.
  Index by_dos_{&Entry::dos};
  Index by_host_{&Entry::host};
  StemCounters last_alias_;
  // The alias numbers known to be taken, for aliases of two digits or more,
  // keyed by what such an alias keeps of the base, its extension and its
  // number of digits. Different stems can meet there (an alias of more
  // digits keeps less of the base), and each steps over the runs of numbers
  // the others took. A one-digit alias keeps the whole six-character stem,
  // which its counter alone covers.
  std::unordered_map<std::string, NumberRuns> taken_;
};

}  // namespace mopkit::dos
