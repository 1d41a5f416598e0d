// Fuzzes the DOS names of host entries and the kernel's path handling.
// Input: lines; a line starting with '>' is a DOS path, any other a host name.
// Invariants: every DOS name is a valid 8.3 name, no two host names share
// one, a name once given stays, naming whole extensions in any order gives
// the names that naming everything at once gives (the kernel names lazily by
// extension), and no DOS path reaches or deletes anything outside the drive.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/directory_names.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_pattern.h"

namespace {

namespace fs = std::filesystem;
using mopkit::dos::DirectoryNames;
using mopkit::dos::DosError;
using mopkit::dos::DosKernel;

constexpr size_t kMaxHostNames = 16;
constexpr size_t kMaxHostFiles = 8;
constexpr size_t kMaxPaths = 8;
constexpr size_t kMaxLine = 96;

void Require(bool holds) {
  if (!holds) std::abort();
}

struct Input {
  std::vector<std::string> hosts;
  std::vector<std::string> paths;
};

Input Parse(std::string_view data) {
  Input input;
  std::set<std::string> seen;
  while (!data.empty()) {
    const auto end = data.find('\n');
    std::string line(data.substr(0, std::min(end, kMaxLine)));
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    if (line.starts_with('>')) {
      if (input.paths.size() < kMaxPaths) input.paths.push_back(line.substr(1));
      continue;
    }
    // Only what a host directory could hold.
    if (line.empty() || line == "." || line == ".." ||
        line.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
      continue;
    }
    if (input.hosts.size() < kMaxHostNames && seen.insert(line).second) {
      input.hosts.push_back(line);
    }
  }
  return input;
}

using Naming = std::map<std::string, std::string>;  // host name to DOS name

Naming NameAll(DirectoryNames& names, const std::vector<std::string>& hosts) {
  Naming naming;
  const auto entries = names.name(hosts);
  for (size_t i = 0; i < hosts.size(); ++i) naming[hosts[i]] = entries[i]->dos();
  return naming;
}

std::string ExtensionOfDosName(const std::string& dos) {
  const auto dot = dos.find('.');
  return dot == std::string::npos ? "" : dos.substr(dot + 1);
}

bool EndsLikeAPacket(std::string_view host) {
  const auto end = host.find_last_not_of(' ');
  host = end == std::string_view::npos ? "" : host.substr(0, end + 1);
  if (host.size() < 5) return false;
  const std::string tail = mopkit::UpperAscii(host.substr(host.size() - 4));
  const std::string_view base = host.substr(0, host.size() - 4);
  return tail == ".QWK" && base.find_first_not_of('.') != std::string_view::npos;
}

void CheckNaming(DirectoryNames& names, const Naming& naming) {
  std::set<std::string> taken;
  const auto packets = mopkit::dos::CompilePattern("*.QWK");
  for (const auto& [host, dos] : naming) {
    Require(mopkit::dos::IsValidShortName(dos));
    Require(taken.insert(dos).second);
    Require(mopkit::dos::DosExtensionOf(host) == ExtensionOfDosName(dos));
    Require(names.find_dos(dos) != nullptr && names.find_dos(dos)->host() == host);
    Require(mopkit::dos::Matches(*packets, mopkit::dos::PadName(dos)) == EndsLikeAPacket(host));
  }
}

void CheckNames(const std::vector<std::string>& hosts) {
  DirectoryNames all;
  const Naming naming = NameAll(all, hosts);
  CheckNaming(all, naming);

  // Named again, in another order: nothing moves.
  std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
  Require(NameAll(all, reversed) == naming);
  DirectoryNames backwards;
  Require(NameAll(backwards, reversed) == naming);

  // One extension at a time, in the order they first appear from the end.
  DirectoryNames by_extension;
  std::vector<std::string> extensions;
  for (const auto& host : reversed) {
    const std::string extension = mopkit::dos::DosExtensionOf(host);
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
      extensions.push_back(extension);
    }
  }
  for (const auto& extension : extensions) {
    std::vector<std::string> group;
    for (const auto& host : hosts) {
      if (mopkit::dos::DosExtensionOf(host) == extension) group.push_back(host);
    }
    NameAll(by_extension, group);
  }
  Require(NameAll(by_extension, hosts) == naming);

  // In chunks of any shape names may differ, but stay valid, distinct and put.
  DirectoryNames chunked;
  Naming first_given;
  for (size_t at = 0; at < hosts.size(); at += 1 + at % 3) {
    const std::vector<std::string> chunk(
        hosts.begin() + static_cast<std::ptrdiff_t>(at),
        hosts.begin() + static_cast<std::ptrdiff_t>(std::min(hosts.size(), at + 1 + at % 3)));
    for (const auto& [host, dos] : NameAll(chunked, chunk)) first_given.emplace(host, dos);
  }
  const Naming again = NameAll(chunked, hosts);
  Require(again == first_given);
  CheckNaming(chunked, again);
}

// A drive rooted at a directory too deep for DOS, with a file and a way out
// beside it that no DOS path may reach.
struct Drive {
  Drive() {
    std::string pattern = (fs::temp_directory_path() / "dos-names-fuzz-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr);
    base = pattern;
    fs::path deep = base;
    for (int level = 0; level < 8; ++level) deep /= "directry";
    root = deep / "drive";
    secret = deep / "secret.txt";
    fs::create_directories(root);
    std::ofstream(secret) << "secret";
  }
  ~Drive() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  fs::path base;
  fs::path root;
  fs::path secret;
};

bool WithinRoot(const fs::path& path, const fs::path& root) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return true;  // gone: it leads nowhere
  const auto [root_end, real_end] =
      std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return root_end == root.end();
}

void CheckKernel(const Drive& drive, const std::vector<std::string>& hosts,
                 const std::vector<std::string>& paths) {
  std::error_code ignored;
  fs::remove_all(drive.root, ignored);
  fs::create_directories(drive.root / "sub");
  fs::create_directory_symlink("..", drive.root / "up");
  fs::create_symlink("../secret.txt", drive.root / "secret.lnk");
  std::vector<std::string> made = {"sub", "up", "secret.lnk"};
  for (const auto& host : hosts) {
    if (made.size() == kMaxHostFiles + 3) break;
    if (std::find(made.begin(), made.end(), host) != made.end()) continue;
    if (std::ofstream(drive.root / host) << host) made.push_back(host);
  }
  DirectoryNames expected_names;
  const Naming expected = NameAll(expected_names, made);

  DosKernel kernel(drive.root);
  const fs::path root = kernel.drive_root();
  Require(root == fs::canonical(drive.root));
  for (const auto& path : paths) {
    if (const auto host = kernel.host_file(path)) Require(WithinRoot(*host, root));
    uint8_t attributes = 0;
    kernel.get_attributes(path, attributes);
    mopkit::dos::FindCursor cursor;
    mopkit::dos::FindData found;
    if (kernel.find_first(path, 0x3F, cursor, found) == DosError::kNone) {
      do {
        Require(found.name == "." || found.name == ".." ||
                mopkit::dos::IsValidShortName(found.name));
      } while (kernel.find_next(cursor, found) == DosError::kNone);
    }
    if (kernel.change_directory(path) == DosError::kNone) {
      std::string directory;
      Require(kernel.current_directory(0, directory) == DosError::kNone);
      Require(directory.size() <= mopkit::dos::kMaxDirectoryLength);
      if (const auto host = kernel.host_file("SECRET.TXT")) Require(WithinRoot(*host, root));
    }
    kernel.delete_file(path);
    Require(fs::exists(drive.secret));
  }

  // The names the kernel gave lazily are those of naming all at once.
  Require(kernel.change_directory("C:\\") == DosError::kNone);
  mopkit::dos::FindCursor cursor;
  mopkit::dos::FindData found;
  if (kernel.find_first("*.*", 0x3F, cursor, found) != DosError::kNone) return;
  do {
    if (const auto host = kernel.host_file(found.name)) {
      const auto known = expected.find(host->filename().string());
      Require(known != expected.end() && known->second == found.name);
    }
  } while (kernel.find_next(cursor, found) == DosError::kNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Drive drive;
  const Input input = Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckNames(input.hosts);
  CheckKernel(drive, input.hosts, input.paths);
  return 0;
}
