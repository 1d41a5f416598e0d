#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit::test_support {

// Offline-mail packets made byte by byte: the archives that hold them and the
// files inside. Each archive comes back as its bytes; WritePacketFile puts
// them on disk. Each throws std::runtime_error when libarchive refuses.

struct ArchiveEntry {
  std::string name;
  std::string data;
  bool deflate = false;  // ZIP only: deflated rather than stored
};

// A ZIP archive of the entries in order, written by libarchive.
std::string ZipArchive(const std::vector<ArchiveEntry>& entries);

// The ZIP with every entry's compression method (local and central headers)
// set to `method`, the data left as it is; finds the headers by their
// signatures, so entry data must not contain "PK\x03\x04" or "PK\x01\x02".
std::string WithZipMethod(std::string zip, uint16_t method);

// An LHA archive of the entries in order under level 0 headers, each entry's
// data as it is: stored, unless another five-character `method` claims
// otherwise. `deflate` must be false.
std::string LhaArchive(const std::vector<ArchiveEntry>& entries, std::string_view method = "-lh0-");

// A CONTROL.DAT whose lines (CR LF after each) are the board's name, three
// lines of no interest, "0,ID" and the packet's date, then `more_lines`.
std::string ControlDat(std::string_view board_name, std::string_view board_id,
                       std::string_view date, const std::vector<std::string>& more_lines = {});

inline constexpr size_t kRecordSize = 128;

// One 128-byte message header whose block count field (6 characters at
// offset 116) holds `block_count` left-aligned, padded with spaces (the
// rest of a longer one left out).
std::string MessageHeader(std::string_view block_count);

// A MESSAGES.DAT (or a reply .MSG file): the packet header record, then one
// message of each block count, its header counting itself and the rest
// filled with text.
std::string MessagesDat(const std::vector<unsigned>& block_counts);

// `bytes` as the whole of the file at `path`; throws std::system_error.
void WritePacketFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mopkit::test_support
