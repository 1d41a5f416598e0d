#include "platform/dos/dos_kernel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/core/sent_faults.h"
#include "platform/core/signal_hold.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_pattern.h"
#include "platform/dos/host_directory.h"

namespace mopkit::dos {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string ComponentName(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return UpperAscii(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

// Names the entries whose DOS names will have this extension.
void NameExtension(DirectoryNames& names, const fs::path& path, std::string_view extension,
                   const std::function<void()>& check_break) {
  auto listing = ReadHostDirectory(
      path, [extension](std::string_view host) { return DosExtensionOf(host) == extension; },
      check_break);
  if (listing) names.name(std::move(*listing));
}

// Names a host entry without reading its directory, where that gives the
// name a reading would: a valid 8.3 name that no entry named so far holds,
// and that no entry of the directory differs from only in case, is its own
// DOS name whatever else the directory holds. Nothing where that cannot be
// told so.
DirectoryNames::Entry* NameUnlisted(DirectoryNames& names, const fs::path& path,
                                    const std::string& host) {
  const auto plain = PlainNameOf(host);
  if (!plain || names.find_dos(*plain) != nullptr) return nullptr;
  const auto directory = HeldDirectory::Open(path);
  if (!directory) return nullptr;
  const auto twin = HasCaseTwin(*directory, host);
  if (!twin || *twin) return nullptr;
  return names.name(std::span(&host, 1)).front();
}

// Whether the last part of a path can name one file to delete: no
// wildcards, and not the directory itself or its parent.
bool NamesOneFile(std::string_view last) {
  return !HasWildcards(last) && !last.empty() && last != "." && last != "..";
}

}  // namespace

DosKernel::DosKernel(const fs::path& working_dir) {
  std::error_code error;
  fs::path start = fs::canonical(working_dir, error);
  if (error) start = fs::absolute(working_dir, error).lexically_normal();
  root_ = start.root_path();
  for (const auto& part : start.relative_path()) {
    if (!part.empty()) current_.push_back(part.string());
  }
  if (dos_path_of(current_).size() > kMaxDirectoryLength) {
    root_ = start;
    current_.clear();
    names_.clear();
  }
}

DosError DosKernel::current_directory(uint8_t drive, std::string& directory) {
  if (drive != 0 && drive != kDriveC + 1) return DosError::kInvalidDrive;
  std::string shown = dos_path_of(current_);
  // A current directory removed behind DOS's back can lose its name to one
  // made since and come back under a longer alias: never more than the
  // caller's 64-byte buffer holds.
  if (shown.size() > kMaxDirectoryLength) return DosError::kPathNotFound;
  directory = std::move(shown);
  return DosError::kNone;
}

DosError DosKernel::delete_file(std::string_view path) {
  Location location;
  if (const DosError error = locate(path, location); error != DosError::kNone) {
    if (error == DosError::kPathNotFound) report_unreachable(path);
    return error;
  }
  if (!NamesOneFile(location.last)) return DosError::kFileNotFound;
  const fs::path directory_path = host_path(location.directory);
  auto* name = find_name(location.directory, location.last);
  if (name == nullptr) {
    report({.host_path = directory_path / location.last, .why = "not there any more"});
    return DosError::kFileNotFound;
  }
  DirectoryNames& names = names_of(location.directory);
  const std::string host_name(name->host());
  // What the listing saw, taken now: the checks below go by it.
  const DirectoryNames::Entry::Listing* const listing = names.listing(*name);
  const bool was_listed = listing != nullptr;
  const EntryIdentity listed_identity = was_listed ? listing->identity : EntryIdentity{};
  const int64_t listed_size = was_listed ? listed_identity.size : -1;
  // A listed entry is looked for only in the directory it was listed in,
  // wherever that is now; a name never listed, or listed long ago, in the
  // directory its path leads to now.
  std::shared_ptr<const HeldDirectory> directory;
  if (listing) directory = listing->directory.lock();
  if (!directory) directory = open_directory(location.directory);
  if (!directory) {
    report({.host_path = directory_path / host_name,
            .size = listed_size,
            .why = "its directory is not there any more"});
    return DosError::kPathNotFound;
  }
  const fs::path directory_now = directory->path_now(directory_path);
  Removal removal{.host_path = directory_now / host_name, .size = listed_size};
  // A signal lands before the check or after the account, never between the
  // removal and the account of it: every signal that can be held is, and a
  // fault signal that a process sends meanwhile is put off by its handler
  // (no mask can put off a fault; see sent_faults.h).
  const FaultDeferral sent_faults_put_off;
  const SignalHold hold(EverySignalBut(kFaultSignals));
  const auto refuse = [&](DosError error, std::string why) {
    removal.why = std::move(why);
    report(std::move(removal));
    return error;
  };
  const auto host = inspect(directory->descriptor(), host_name.c_str(), directory_path / host_name);
  if (!host) return refuse(DosError::kFileNotFound, "not there any more");
  removal.size = host->status.st_size;
  if (S_ISDIR(host->status.st_mode)) return refuse(DosError::kAccessDenied, "a directory");
  if ((host->status.st_mode & S_IWUSR) == 0) return refuse(DosError::kAccessDenied, "read-only");
  // The user chose the file that the search listed, not one put in its place
  // or written since.
  if (was_listed && listed_identity != host->identity) {
    return refuse(DosError::kAccessDenied, "replaced or changed since it was listed");
  }
  if (const Attempt removed = remove_entry(*directory, host_name, directory_now, host->entry);
      !removed.worked()) {
    return refuse(DosError::kAccessDenied, removed.why());
  }
  removal.outcome = removed_as();
  report(std::move(removal));
  names.unlist(*name);
  return DosError::kNone;
}

Attempt DosKernel::remove_entry(const HeldDirectory& directory, const std::string& name,
                                const fs::path& directory_path, const struct stat& entry) {
  if (removal_.dry_run) return Attempt::Worked();
  if (removal_.move_aside) {
    return removal_.move_aside(directory.descriptor(), name, directory_path, entry);
  }
  // unlinkat never follows a symbolic link: deleting one removes the link.
  if (::unlinkat(directory.descriptor(), name.c_str(), 0) != 0) {
    return Attempt::Failed(std::strerror(errno));
  }
  return Attempt::Worked();
}

Removal::Outcome DosKernel::removed_as() const {
  using Outcome = Removal::Outcome;
  const bool aside = static_cast<bool>(removal_.move_aside);
  if (removal_.dry_run) return aside ? Outcome::kWouldTrash : Outcome::kWouldDelete;
  return aside ? Outcome::kTrashed : Outcome::kDeleted;
}

void DosKernel::report(Removal removal) const {
  if (removal_.on_removal) removal_.on_removal(removal);
}

void DosKernel::report_unreachable(std::string_view path) {
  Location location;
  if (locate(path, location, true) != DosError::kNone || !NamesOneFile(location.last)) return;
  auto& names = names_of(location.directory);
  const auto* name = names.find_dos(location.last);
  const auto* listing = name != nullptr ? names.listing(*name) : nullptr;
  report({.host_path =
              host_path(location.directory) / (name ? std::string(name->host()) : location.last),
          .size = listing != nullptr ? listing->identity.size : -1,
          .why = "its directory is not there any more"});
}

DosError DosKernel::make_directory(std::string_view path) {
  Location location;
  if (const DosError error = locate(path, location); error != DosError::kNone) return error;
  if (location.last.empty() || location.last == "." || location.last == "..") {
    return DosError::kAccessDenied;
  }
  if (!IsValidShortName(location.last)) return DosError::kPathNotFound;
  if (entry_at(location)) return DosError::kAccessDenied;
  const fs::path target = host_path(location.directory) / location.last;
  if (::mkdir(target.c_str(), 0777) != 0) {
    return errno == EEXIST ? DosError::kAccessDenied : DosError::kPathNotFound;
  }
  names_of(location.directory).bind(location.last, location.last);
  return DosError::kNone;
}

DosError DosKernel::remove_directory(std::string_view path) {
  Location location;
  if (const DosError error = locate(path, location); error != DosError::kNone) return error;
  if (HasWildcards(location.last)) return DosError::kPathNotFound;
  const auto target = directory_at(location);
  if (!target) return DosError::kPathNotFound;
  if (target->empty()) return DosError::kAccessDenied;
  if (*target == current_) return DosError::kCurrentDirectory;
  const fs::path host = host_path(*target);
  struct stat status {};
  if (stat_at_(AT_FDCWD, host.c_str(), status, AT_SYMLINK_NOFOLLOW) != 0) {
    return DosError::kPathNotFound;
  }
  if (!S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0) return DosError::kAccessDenied;
  if (::rmdir(host.c_str()) != 0) return DosError::kAccessDenied;
  return DosError::kNone;
}

DosError DosKernel::change_directory(std::string_view path) {
  Location location;
  if (const DosError error = locate(path, location); error != DosError::kNone) return error;
  if (HasWildcards(location.last)) return DosError::kPathNotFound;
  auto target = directory_at(location);
  if (!target) return DosError::kPathNotFound;
  if (dos_path_of(*target).size() > kMaxDirectoryLength) return DosError::kPathNotFound;
  current_ = std::move(*target);
  return DosError::kNone;
}

DosError DosKernel::get_attributes(std::string_view path, uint8_t& attributes) {
  Resolved target;
  if (const DosError error = resolve(path, target); error != DosError::kNone) return error;
  attributes =
      AttributesOf(target.host.status, ReadStoredAttributes(target.host.path), target.name->host());
  return DosError::kNone;
}

DosError DosKernel::set_attributes(std::string_view path, uint8_t attributes) {
  Resolved target;
  if (const DosError error = resolve(path, target); error != DosError::kNone) return error;
  const auto& [name, names, host] = target;
  const bool directory = S_ISDIR(host.status.st_mode);
  if ((attributes & ~(kStoredBits | kReadOnly | kDirectory)) != 0 ||
      ((attributes & kDirectory) != 0) != directory) {
    return DosError::kAccessDenied;
  }
  const uint8_t current = AttributesOf(host.status, ReadStoredAttributes(host.path), name->host());
  const bool mode_changes = ((current ^ attributes) & kReadOnly) != 0;
  const bool stored_changes = ((current ^ attributes) & kStoredBits) != 0;
  const mode_t mode = host.status.st_mode & 07777;
  if (mode_changes) {
    const mode_t wanted = (attributes & kReadOnly) != 0 ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (::chmod(host.path.c_str(), wanted) != 0) return DosError::kAccessDenied;
  }
  // Where the file system keeps no extended attributes the change cannot be
  // kept, so none of it is.
  if (stored_changes && !WriteStoredAttributes(host.path, attributes)) {
    if (mode_changes) ::chmod(host.path.c_str(), mode);
    return DosError::kAccessDenied;
  }
  // The change moved the file's change time: a file that was still the one
  // listed stays listed, as it is now.
  if (auto* listing = names->listing(*name); listing && listing->identity == host.identity) {
    const auto changed = inspect(host.path);
    if (changed && changed->identity.device == host.identity.device &&
        changed->identity.inode == host.identity.inode) {
      listing->identity = changed->identity;
    }
  }
  return DosError::kNone;
}

std::optional<fs::path> DosKernel::host_file(std::string_view path) {
  Resolved target;
  if (resolve(path, target) != DosError::kNone || !S_ISREG(target.host.status.st_mode)) {
    return std::nullopt;
  }
  return target.host.path;
}

DosError DosKernel::resolve(std::string_view path, Resolved& target) {
  Location location;
  if (const DosError error = locate(path, location); error != DosError::kNone) return error;
  if (HasWildcards(location.last)) return DosError::kFileNotFound;
  auto found = entry_at(location);
  if (!found) return DosError::kFileNotFound;
  target = std::move(*found);
  return DosError::kNone;
}

DosError DosKernel::locate(std::string_view dos_path, Location& location, bool as_named) {
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return DosError::kInvalidDrive;
    rest.remove_prefix(2);
  }
  if (rest.empty()) return DosError::kPathNotFound;
  HostDir directory;
  if (IsSeparator(rest.front())) {
    rest.remove_prefix(1);
    if (rest.empty()) {
      location = {.directory = {}, .last = {}};
      return DosError::kNone;
    }
  } else {
    directory = current_;
  }
  for (;;) {
    const auto separator = std::find_if(rest.begin(), rest.end(), IsSeparator);
    std::string component = ComponentName(rest.substr(0, separator - rest.begin()));
    if (separator == rest.end()) {
      if (component.empty()) return DosError::kPathNotFound;
      location = {.directory = std::move(directory), .last = std::move(component)};
      return DosError::kNone;
    }
    rest.remove_prefix(separator - rest.begin() + 1);
    if (component.empty() || HasWildcards(component)) return DosError::kPathNotFound;
    if (component == ".") continue;
    if (component == "..") {
      if (!directory.empty()) directory.pop_back();  // the root's parent is the root
      continue;
    }
    const auto* name =
        as_named ? names_of(directory).find_dos(component) : find_name(directory, component);
    if (name == nullptr) return DosError::kPathNotFound;
    if (!as_named) {
      const auto host = inspect(host_path(directory) / name->host());
      if (!host || !S_ISDIR(host->status.st_mode)) return DosError::kPathNotFound;
    }
    directory.emplace_back(name->host());
  }
}

std::optional<DosKernel::HostDir> DosKernel::directory_at(const Location& location) {
  HostDir directory = location.directory;
  if (location.last.empty() || location.last == ".") return directory;
  if (location.last == "..") {
    if (!directory.empty()) directory.pop_back();
    return directory;
  }
  const auto target = entry_at(location);
  if (!target || !S_ISDIR(target->host.status.st_mode)) return std::nullopt;
  directory.emplace_back(target->name->host());
  return directory;
}

std::optional<DosKernel::Resolved> DosKernel::entry_at(const Location& location) {
  if (location.last.empty() || location.last == "." || location.last == "..") return std::nullopt;
  auto* name = find_name(location.directory, location.last);
  if (name == nullptr) return std::nullopt;
  auto host = inspect(host_path(location.directory) / name->host());
  if (!host) return std::nullopt;
  return Resolved{.name = name, .names = &names_of(location.directory), .host = std::move(*host)};
}

fs::path DosKernel::host_path(const HostDir& directory) const {
  fs::path path = root_;
  for (const auto& part : directory) path /= part;
  return path;
}

DirectoryNames& DosKernel::names_of(const HostDir& directory) {
  return names_[host_path(directory).string()];
}

DirectoryNames::Entry* DosKernel::find_name(const HostDir& directory, std::string_view dos_name) {
  if (!IsValidShortName(dos_name)) return nullptr;
  auto& names = names_of(directory);
  if (auto* name = names.find_dos(dos_name)) return name;
  // Not named yet: the entry may be new, or never needed before.
  const auto dot = dos_name.find('.');
  NameExtension(names, host_path(directory),
                dot == std::string_view::npos ? std::string_view{} : dos_name.substr(dot + 1),
                break_check_);
  return names.find_dos(dos_name);
}

std::optional<DosKernel::HostEntry> DosKernel::inspect(int directory, const char* name,
                                                       const fs::path& path, bool* vanished) const {
  HostEntry entry{.path = path, .status = {}, .entry = {}, .identity = {}};
  if (stat_at_(directory, name, entry.entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (vanished != nullptr) *vanished = errno == ENOENT;
    return std::nullopt;
  }
  entry.identity = IdentityOf(entry.entry);
  entry.status = entry.entry;
  // A link is seen as what it points at, and only while that lies on the drive.
  if (S_ISLNK(entry.status.st_mode)) {
    if (!within_root(path) || stat_at_(directory, name, entry.status, 0) != 0) return std::nullopt;
  }
  // Devices, pipes and sockets are nothing DOS could open as a file.
  if (!S_ISREG(entry.status.st_mode) && !S_ISDIR(entry.status.st_mode)) return std::nullopt;
  return entry;
}

std::optional<DosKernel::HostEntry> DosKernel::inspect(const fs::path& path) const {
  return inspect(AT_FDCWD, path.c_str(), path);
}

bool DosKernel::within_root(const fs::path& path) const {
  if (root_ == root_.root_path()) return true;
  std::error_code error;
  const fs::path target = fs::canonical(path, error);
  if (error) return false;
  const auto [root_end, target_end] =
      std::mismatch(root_.begin(), root_.end(), target.begin(), target.end());
  return root_end == root_.end();
}

std::shared_ptr<const HeldDirectory> DosKernel::open_directory(const HostDir& directory) const {
  std::shared_ptr<const HeldDirectory> opened = HeldDirectory::Open(host_path(directory));
  // The path was checked on the way down, but may have been swapped for a
  // link since: what was opened is checked itself.
  if (!opened || (root_ != root_.root_path() && !opened->lies_within(root_))) return nullptr;
  return opened;
}

std::shared_ptr<const HeldDirectory> DosKernel::hold_directory(const HostDir& directory) {
  auto opened = open_directory(directory);
  if (!opened) return nullptr;
  // A directory listed again keeps the descriptor it is held by.
  const auto same = std::find_if(held_.begin(), held_.end(),
                                 [&opened](const auto& held) { return held->same_as(*opened); });
  if (same != held_.end()) {
    opened = *same;
    held_.erase(same);
  } else if (held_.size() == kMaxHeldDirectories) {
    held_.pop_front();
  }
  held_.push_back(opened);
  return opened;
}

std::string DosKernel::dos_path_of(const HostDir& directory) {
  std::string shown;
  HostDir parent;
  for (const auto& part : directory) {
    auto& names = names_of(parent);
    const auto* name = names.find_host(part);
    // A large directory above the working one would delay every start.
    if (name == nullptr) name = NameUnlisted(names, host_path(parent), part);
    if (name == nullptr) {
      NameExtension(names, host_path(parent), DosExtensionOf(part), break_check_);
      // Named alone where the directory cannot be read.
      name = names.name(std::span(&part, 1)).front();
    }
    if (!shown.empty()) shown += '\\';
    shown += name->dos();
    parent.push_back(part);
  }
  return shown;
}

}  // namespace mopkit::dos
