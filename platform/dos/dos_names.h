#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_record.h"

namespace mopkit::dos {

// A name in the 11-character form DOS compares names in: base blank-filled
// to 8, extension blank-filled to 3, no dot.
using PaddedName = std::array<char, 11>;

bool IsDosNameChar(char c);
// An upper-case 8.3 name of DOS's name characters ("." and ".." are not).
bool IsValidShortName(std::string_view name);
// "FOO.TXT" as "FOO     TXT"; "." and ".." keep their dots.
PaddedName PadName(std::string_view dos_name);
// The alias BASE~N.EXT made from a host name.
std::string MakeAlias(std::string_view host_name, int number);
// The extension of a host name's DOS name, alias or not. Names with other
// extensions never compete for a DOS name, so each extension can be named
// apart from the others. An extension of at most three name characters (any
// case, trailing blanks dropped) is kept; any other becomes its first two
// characters and a '~', which no extension that DOS could type has by
// accident: *.QWK finds exactly the host names ending in .qwk.
std::string DosExtensionOf(std::string_view host_name);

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

// The DOS names of one host directory's entries, both ways. A name, once
// given, stays with its host entry for the rest of the run.
class DirectoryNames {
 public:
  struct Entry {
    std::string host;
    std::string dos;
    PaddedName padded{};
    struct Listing {
      EntryIdentity identity;
      // The directory it was listed in, for as long as the kernel holds it.
      std::weak_ptr<const HeldDirectory> directory;
    };
    // Set when a search last listed the entry; apart, as few entries of a
    // large directory ever are.
    std::unique_ptr<Listing> listed;
  };

  // The entry of each host name, in order; names not seen before are named
  // here. The pointers stay valid for the table's lifetime.
  std::vector<Entry*> name(std::span<const std::string> host_names);
  Entry* find_dos(const std::string& dos_name);
  Entry* find_host(const std::string& host_name);
  // Names an entry that DOS itself has just made, taking the name over from
  // an entry that no longer exists.
  Entry& bind(const std::string& host, const std::string& dos);
  size_t size() const { return by_host_.size(); }

 private:
  Entry& add(const std::string& host, std::string dos);
  void give_alias(const std::string& host);

  std::unordered_map<std::string, Entry> by_host_;
  std::unordered_map<std::string, Entry*> by_dos_;
  // The last alias number used for each alias stem.
  std::unordered_map<std::string, int> last_alias_;
};

}  // namespace mopkit::dos
