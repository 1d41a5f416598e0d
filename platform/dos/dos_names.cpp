#include "platform/dos/dos_names.h"

#include <algorithm>

namespace mopkit::dos {

namespace {

constexpr std::string_view kNamePunctuation = "!#$%&'()-@^_`{}~";

struct AliasStem {
  std::string base;
  std::string extension;
};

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

AliasStem StemOf(std::string_view host_name) {
  const auto [base, extension] = SplitHostName(host_name);
  AliasStem stem{.base = AliasPart(base), .extension = ExtensionPart(extension)};
  if (stem.base.empty()) stem.base.push_back('_');
  return stem;
}

std::string AliasFrom(const AliasStem& stem, int number) {
  const std::string digits = std::to_string(number);
  const size_t keep = digits.size() < 7 ? 7 - digits.size() : 0;
  std::string alias = stem.base.substr(0, keep) + "~" + digits;
  if (!stem.extension.empty()) alias += "." + stem.extension;
  return alias;
}

// Of two host names that upper-case to the same valid name, the one written
// in upper case already keeps it; otherwise the first in byte order does, so
// the choice does not depend on the order the directory lists them in.
bool KeepsPlainName(const std::string& candidate, const std::string& other,
                    const std::string& upper) {
  const bool candidate_exact = candidate == upper;
  const bool other_exact = other == upper;
  if (candidate_exact != other_exact) return candidate_exact;
  return candidate < other;
}

}  // namespace

bool IsDosNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kNamePunctuation.find(c) != std::string_view::npos;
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

std::string MakeAlias(std::string_view host_name, int number) {
  return AliasFrom(StemOf(host_name), number);
}

std::string DosExtensionOf(std::string_view host_name) {
  return ExtensionPart(SplitHostName(host_name).second);
}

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

std::vector<DirectoryNames::Entry*> DirectoryNames::name(std::span<const std::string> host_names) {
  std::vector<Entry*> entries(host_names.size(), nullptr);
  std::vector<size_t> fresh;
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (const auto found = by_host_.find(host_names[i]); found != by_host_.end()) {
      entries[i] = &found->second;
    } else {
      fresh.push_back(i);
    }
  }
  if (fresh.empty()) return entries;
  by_host_.reserve(by_host_.size() + fresh.size());
  by_dos_.reserve(by_dos_.size() + fresh.size());

  // Plain names are settled before any alias is made, so that an alias never
  // takes the name that another entry of the same listing has as itself.
  std::unordered_map<std::string, size_t> plain;
  std::vector<std::string> need_alias;
  for (const size_t i : fresh) {
    const std::string& host = host_names[i];
    std::string upper = UpperAscii(host);
    if (!IsValidShortName(upper) || by_dos_.contains(upper)) {
      need_alias.push_back(host);
      continue;
    }
    const auto [claim, claimed] = plain.try_emplace(std::move(upper), i);
    if (claimed) continue;
    const std::string& holder = host_names[claim->second];
    if (holder == host) continue;
    if (KeepsPlainName(host, holder, claim->first)) {
      need_alias.push_back(holder);
      claim->second = i;
    } else {
      need_alias.push_back(host);
    }
  }
  for (const auto& [dos, i] : plain) add(host_names[i], dos);
  // Aliases are numbered in byte order of the host names, not listing order.
  std::sort(need_alias.begin(), need_alias.end());
  need_alias.erase(std::unique(need_alias.begin(), need_alias.end()), need_alias.end());
  for (const auto& host : need_alias) give_alias(host);

  for (const size_t i : fresh) entries[i] = &by_host_.at(host_names[i]);
  return entries;
}

DirectoryNames::Entry* DirectoryNames::find_dos(const std::string& dos_name) {
  const auto found = by_dos_.find(dos_name);
  return found == by_dos_.end() ? nullptr : found->second;
}

DirectoryNames::Entry* DirectoryNames::find_host(const std::string& host_name) {
  const auto found = by_host_.find(host_name);
  return found == by_host_.end() ? nullptr : &found->second;
}

DirectoryNames::Entry& DirectoryNames::bind(const std::string& host, const std::string& dos) {
  if (const Entry* holder = find_dos(dos); holder != nullptr && holder->host != host) {
    const std::string old_host = holder->host;
    by_dos_.erase(dos);
    by_host_.erase(old_host);
  }
  if (const auto known = by_host_.find(host); known != by_host_.end()) {
    by_dos_.erase(known->second.dos);
    by_host_.erase(known);
  }
  return add(host, dos);
}

DirectoryNames::Entry& DirectoryNames::add(const std::string& host, std::string dos) {
  auto& entry = by_host_[host];
  entry.host = host;
  entry.padded = PadName(dos);
  entry.dos = std::move(dos);
  by_dos_[entry.dos] = &entry;
  return entry;
}

void DirectoryNames::give_alias(const std::string& host) {
  if (by_host_.contains(host)) return;
  const AliasStem stem = StemOf(host);
  // Stems that share the six characters an alias keeps share one counter, so
  // that long names alike in their first characters are named in linear time.
  int& last = last_alias_[stem.base.substr(0, 6) + "." + stem.extension];
  std::string alias;
  do {
    alias = AliasFrom(stem, ++last);
  } while (by_dos_.contains(alias));
  add(host, std::move(alias));
}

}  // namespace mopkit::dos
