#include "platform/dos/directory_names.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/dos/host_directory.h"

namespace mopkit::dos {

uint16_t DirectoryNames::Entry::NameSize(std::string_view name) {
  // Host names are at most NAME_MAX bytes, DOS names twelve.
  if (name.size() > UINT16_MAX) throw std::length_error("a name longer than any file system's");
  return static_cast<uint16_t>(name.size());
}

namespace {

size_t DigitsOf(uint32_t number) {
  size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// The key under which aliases with the same number of digits, the same kept
// part of the base and the same extension share their taken numbers.
std::string FamilyKey(std::string_view prefix, std::string_view extension, size_t digits) {
  std::string key(prefix);
  key += '.';
  key += extension;
  key += static_cast<char>('0' + digits);
  return key;
}

std::string FamilyKey(const AliasStem& stem, size_t digits) {
  return FamilyKey(std::string_view(stem.base).substr(0, KeptOfBase(digits)), stem.extension,
                   digits);
}

}  // namespace

EntryIdentity IdentityOf(const struct stat& status) {
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return {.device = status.st_dev,
          .inode = status.st_ino,
          .changed_ns = nanoseconds(status.st_ctim),
          .modified_ns = nanoseconds(status.st_mtim),
          .size = status.st_size};
}

size_t DirectoryNames::Index::HashOf(std::string_view key) {
  static_assert(sizeof(size_t) == 8, "the tag is the hash's top 16 bits");
  return std::hash<std::string_view>{}(key);
}

void DirectoryNames::Index::reserve(const std::deque<Entry>& entries, size_t count) {
  // At most half full, so that a probe for a name not there ends soon.
  size_t capacity = std::max<size_t>(numbers_.size(), 16);
  while (capacity < 2 * count) capacity *= 2;
  if (capacity == numbers_.size()) return;
  // Both made before either is swapped in, so that a failed allocation
  // leaves the index as it was.
  std::vector<uint32_t> old(capacity, kEmpty);
  std::vector<uint16_t> tags(capacity, 0);
  old.swap(numbers_);
  tags_.swap(tags);
  for (const uint32_t entry : old) {
    if (entry != kEmpty) place(entry, HashOf((entries[entry].*key_)()));
  }
}

std::optional<uint32_t> DirectoryNames::Index::find(const std::deque<Entry>& entries,
                                                    std::string_view key) const {
  if (numbers_.empty()) return std::nullopt;
  const size_t hash = HashOf(key);
  const uint16_t tag = TagOf(hash);
  const size_t mask = numbers_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t entry = numbers_[at];
    if (entry == kEmpty) return std::nullopt;
    if (tags_[at] == tag && (entries[entry].*key_)() == key) return entry;
  }
}

void DirectoryNames::Index::insert(const std::deque<Entry>& entries, uint32_t entry) {
  reserve(entries, count_ + 1);
  place(entry, HashOf((entries[entry].*key_)()));
  ++count_;
}

void DirectoryNames::Index::place(uint32_t entry, size_t hash) {
  const size_t mask = numbers_.size() - 1;
  size_t at = hash & mask;
  while (numbers_[at] != kEmpty) at = (at + 1) & mask;
  numbers_[at] = entry;
  tags_[at] = TagOf(hash);
}

void DirectoryNames::Index::erase(const std::deque<Entry>& entries, uint32_t entry) {
  if (numbers_.empty()) return;
  const size_t mask = numbers_.size() - 1;
  size_t hole = HashOf((entries[entry].*key_)()) & mask;
  while (numbers_[hole] != entry) {
    if (numbers_[hole] == kEmpty) return;
    hole = (hole + 1) & mask;
  }
  // Entries after the hole that could not sit in their home slot move up
  // into it, so that no probe stops short of them.
  for (size_t at = (hole + 1) & mask; numbers_[at] != kEmpty; at = (at + 1) & mask) {
    const size_t wanted = HashOf((entries[numbers_[at]].*key_)()) & mask;
    if (((at - wanted) & mask) >= ((at - hole) & mask)) {
      numbers_[hole] = numbers_[at];
      tags_[hole] = tags_[at];
      hole = at;
    }
  }
  numbers_[hole] = kEmpty;
  tags_[hole] = 0;
  --count_;
}

std::string_view DirectoryNames::Arena::add(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kBlockSize - used_) {
    // Not zeroed: a block's pages are touched only as names fill it.
    MallocBytes block(static_cast<char*>(std::malloc(std::max(kBlockSize, text.size()))));
    if (!block) throw std::bad_alloc();
    blocks_.push_back(std::move(block));
    used_ = 0;
  }
  char* const at = blocks_.back().get() + used_;
  std::copy(text.begin(), text.end(), at);
  used_ += text.size();
  return {at, text.size()};
}

uint32_t& DirectoryNames::StemCounters::last(const Stem& stem) {
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Slot> old(std::max<size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.stem[0] != '\0') last(slot.stem) = slot.last;
    }
  }
  const size_t mask = slots_.size() - 1;
  for (size_t at = std::hash<std::string_view>{}(std::string_view(stem.data(), stem.size())) & mask;
       ; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.stem == stem) return slot.last;
    if (slot.stem[0] == '\0') {
      slot.stem = stem;
      ++count_;
      return slot.last;
    }
  }
}

std::vector<DirectoryNames::Entry*> DirectoryNames::name(HostNames&& host_names) {
  // However the naming ends (even by an exception half way), the table stops
  // looking at the listing, and keeps its buffer if any entry's name lies
  // in it.
  struct Naming {
    DirectoryNames& names;
    HostNames& listing;
    ~Naming() {
      names.listing_ = nullptr;
      if (names.kept_from_listing_) names.arena_.adopt(listing.take_bytes());
    }
  };
  arena_.room_to_adopt();  // the adoption at the end cannot fail then
  listing_ = &host_names;
  kept_from_listing_ = false;
  const Naming naming{*this, host_names};
  return name_list(host_names);
}

std::string_view DirectoryNames::keep(std::string_view host) {
  if (listing_ != nullptr && listing_->holds(host)) {
    kept_from_listing_ = true;
    return host;
  }
  return arena_.add(host);
}

std::vector<DirectoryNames::Entry*> DirectoryNames::name(std::span<const std::string> host_names) {
  return name_list(host_names);
}

template <typename List>
std::vector<DirectoryNames::Entry*> DirectoryNames::name_list(const List& host_names) {
  std::vector<Entry*> entries(host_names.size(), nullptr);
  // A bit a name, as the listing may be long.
  std::vector<bool> fresh(host_names.size());
  size_t fresh_count = 0;
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (Entry* known = find_host(host_names[i])) {
      entries[i] = known;
    } else {
      fresh[i] = true;
      ++fresh_count;
    }
  }
  if (fresh_count == 0) return entries;
  // When fewer than half of the listing's names are new, the new ones are
  // copied and the listing's buffer is not kept, so that listing a large
  // directory again does not keep a second copy of all its names.
  if (listing_ != nullptr && 2 * fresh_count < host_names.size()) listing_ = nullptr;
  by_dos_.reserve(entries_, by_dos_.size() + fresh_count);

  // Plain names (host names that are valid DOS names once upper-cased) are
  // settled before any alias is made, so that no alias takes a name that
  // another host name of the same listing has as itself. Each plain name is
  // claimed by one entry; where two host names upper-case alike (twins), the
  // entry may pass to the twin that keeps the plain name, and the other one
  // gets an alias.
  const auto first_claim = static_cast<uint32_t>(entries_.size());
  std::vector<std::string_view> need_alias;
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (!fresh[i]) continue;
    const std::string_view host = host_names[i];
    const auto plain = PlainNameOf(host);
    if (!plain) {
      need_alias.push_back(host);
      continue;
    }
    const std::string& upper = *plain;
    const auto holder = by_dos_.find(entries_, upper);
    if (!holder) {
      const std::string_view kept = keep(host);
      entries_.emplace_back(kept, kept == upper ? kept : arena_.add(upper));
      by_dos_.insert(entries_, static_cast<uint32_t>(entries_.size() - 1));
      entries[i] = &entries_.back();
      continue;
    }
    Entry& claim = entries_[*holder];
    if (*holder < first_claim) {
      need_alias.push_back(host);
    } else if (claim.host() == host) {
      entries[i] = &claim;
    } else if (KeepsPlainName(host, claim.host(), upper)) {
      entries[i] = &claim;
      need_alias.push_back(claim.host());
      claim.set_host(keep(host));
    } else {
      need_alias.push_back(host);
    }
  }
  size_t named_apart = need_alias.size();
  for (auto entry = first_claim; entry < entries_.size(); ++entry) {
    if (entries_[entry].host() != entries_[entry].dos()) ++named_apart;
  }
  by_host_.reserve(entries_, by_host_.size() + named_apart);
  for (auto entry = first_claim; entry < entries_.size(); ++entry) {
    if (entries_[entry].host() != entries_[entry].dos()) by_host_.insert(entries_, entry);
  }
  // Aliases are numbered in byte order of the host names, not listing order.
  std::sort(need_alias.begin(), need_alias.end());
  need_alias.erase(std::unique(need_alias.begin(), need_alias.end()), need_alias.end());
  for (const std::string_view host : need_alias) give_alias(host);

  // The entries of host names whose claim passed to a twin, or that got an
  // alias, are looked up again by host name.
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (fresh[i] && (entries[i] == nullptr || entries[i]->host() != host_names[i])) {
      entries[i] = find_host(host_names[i]);
    }
  }
  return entries;
}

DirectoryNames::Entry* DirectoryNames::find_dos(std::string_view dos_name) {
  const auto found = by_dos_.find(entries_, dos_name);
  return found ? &entries_[*found] : nullptr;
}

DirectoryNames::Entry* DirectoryNames::find_host(std::string_view host_name) {
  const auto found = number_of_host(host_name);
  return found ? &entries_[*found] : nullptr;
}

std::optional<uint32_t> DirectoryNames::number_of_host(std::string_view host_name) const {
  if (IsValidShortName(host_name)) {
    const auto named = by_dos_.find(entries_, host_name);
    if (named && entries_[*named].host() == host_name) return named;
  }
  return by_host_.find(entries_, host_name);
}

DirectoryNames::Entry& DirectoryNames::bind(std::string_view host, std::string_view dos) {
  if (const auto holder = by_dos_.find(entries_, dos); holder && entries_[*holder].host() != host) {
    unlink(*holder);
  }
  if (const auto known = number_of_host(host)) {
    release(entries_[*known].dos());
    unlink(*known);
  }
  return add(host, dos);
}

void DirectoryNames::unlink(uint32_t entry) {
  by_dos_.erase(entries_, entry);
  by_host_.erase(entries_, entry);
}

DirectoryNames::Entry& DirectoryNames::add(std::string_view host, std::string_view dos) {
  const std::string_view kept = keep(host);
  Entry& entry = entries_.emplace_back();
  entry.set_host(kept);
  entry.set_dos(kept == dos ? kept : arena_.add(dos));
  const auto number = static_cast<uint32_t>(entries_.size() - 1);
  if (entry.host() != entry.dos()) by_host_.insert(entries_, number);
  by_dos_.insert(entries_, number);
  return entry;
}

void DirectoryNames::give_alias(std::string_view host) {
  if (find_host(host) != nullptr) return;
  const AliasStem stem = StemOf(host);
  // Stems with the same first six characters and the same extension share
  // one counter, so that many long names alike in their first characters are
  // named in linear time rather than each searching up from ~1.
  StemCounters::Stem key;
  key.fill(' ');
  std::copy_n(stem.base.begin(), std::min<size_t>(stem.base.size(), 6), key.begin());
  std::copy(stem.extension.begin(), stem.extension.end(), key.begin() + 6);
  uint32_t number = last_alias_.last(key) + 1;
  std::string alias;
  for (;;) {
    const size_t digits = DigitsOf(number);
    NumberRuns* taken = nullptr;
    if (digits >= 2) {
      // With more digits an alias keeps less of the base, so stems that
      // differ only further on meet here: each steps over the runs of
      // numbers the others took.
      taken = &taken_[FamilyKey(stem, digits)];
      if (const auto run_end = taken->run_end(number)) {
        number = *run_end + 1;
        continue;
      }
    }
    alias = AliasFrom(stem, number);
    const bool free = by_dos_.find(entries_, alias) == std::nullopt;
    if (taken != nullptr) taken->take(number);
    if (free) break;
    ++number;
  }
  last_alias_.last(key) = number;
  add(host, alias);
}

const DirectoryNames::Entry::Listing* DirectoryNames::listing(const Entry& entry) const {
  return entry.listing_ == 0 ? nullptr : &listings_[entry.listing_ - 1];
}

DirectoryNames::Entry::Listing* DirectoryNames::listing(const Entry& entry) {
  return entry.listing_ == 0 ? nullptr : &listings_[entry.listing_ - 1];
}

void DirectoryNames::list(Entry& entry, Entry::Listing listing) {
  if (entry.listing_ == 0) {
    if (free_listings_.empty()) {
      listings_.push_back(std::move(listing));
      entry.listing_ = static_cast<uint32_t>(listings_.size());
      return;
    }
    entry.listing_ = free_listings_.back();
    free_listings_.pop_back();
  }
  listings_[entry.listing_ - 1] = std::move(listing);
}

void DirectoryNames::unlist(Entry& entry) {
  if (entry.listing_ == 0) return;
  listings_[entry.listing_ - 1] = {};
  free_listings_.push_back(entry.listing_);
  entry.listing_ = 0;
}

void DirectoryNames::release(std::string_view dos) {
  // An alias is its prefix, a '~', the number and its extension; the prefix
  // may hold a '~' itself, the number never does.
  const std::string_view base = dos.substr(0, dos.find('.'));
  const auto tilde = base.rfind('~');
  if (tilde == std::string_view::npos) return;
  const std::string_view digits = base.substr(tilde + 1);
  if (digits.size() < 2 || digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return;
  }
  const std::string_view extension =
      base.size() == dos.size() ? std::string_view{} : dos.substr(base.size() + 1);
  const auto family = taken_.find(FamilyKey(base.substr(0, tilde), extension, digits.size()));
  if (family == taken_.end()) return;
  uint32_t number = 0;
  for (const char c : digits) number = number * 10 + static_cast<uint32_t>(c - '0');
  family->second.give_back(number);
}

}  // namespace mopkit::dos
