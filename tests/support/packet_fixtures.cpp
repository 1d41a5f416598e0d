/*
 * Builds packet archives and the files inside them as byte strings, which `WritePacketFile` can
 * then put on disk. ZIP archives go through libarchive, whose output is collected in memory by
 * `AppendToString` and whose status codes `Check` turns into exceptions. LHA archives and the
 * packet's own files are laid out by hand, with the sizes, checksums and padding computed here.
 */
#include "tests/support/packet_fixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace mopkit::test_support {

namespace {

using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

// The write callback: `client` is the string given to `archive_write_open`. Returning the full
// length tells libarchive that everything was taken.
la_ssize_t AppendToString(archive*, void* client, const void* buffer, size_t length) {
  static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

// Warnings pass. libarchive's codes are negative and grow worse downwards, so anything below
// ARCHIVE_WARN throws.
void Check(archive* writer, int status, const char* what) {
  if (status < ARCHIVE_WARN) {
    const char* reason = archive_error_string(writer);
    throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "?"));
  }
}

// Lowest byte first: 0x1234 in 4 bytes comes out as 34 12 00 00.
void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// CRC-16 as LHA checks its data: polynomial 0x8005 reflected, starting at 0.
uint16_t LhaCrc16(std::string_view data) {
  uint16_t crc = 0;
  for (const char c : data) {
    crc = static_cast<uint16_t>(crc ^ static_cast<unsigned char>(c));
    for (int bit = 0; bit < 8; ++bit) {
      // The reflected form takes the lowest bit first and shifts right, so the polynomial appears
      // bit-reversed as A001h. The single byte 01h gives C0C1h.
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

}  // namespace

std::string ZipArchive(const std::vector<ArchiveEntry>& entries) {
  // Declared before the writer so that it outlives it: freeing the writer may still close the
  // archive and append here when an exception unwinds.
  std::string bytes;
  ArchiveWriter writer(archive_write_new(), archive_write_free);
  Check(writer.get(), archive_write_set_format_zip(writer.get()), "zip format");
  // Unblocked: the archive ends where its central directory does, unpadded.
  Check(writer.get(), archive_write_set_bytes_per_block(writer.get(), 0), "block size");
  Check(writer.get(), archive_write_open(writer.get(), &bytes, nullptr, AppendToString, nullptr),
        "open");
  for (const ArchiveEntry& entry : entries) {
    // Unlike the format's options, these may change between entries.
    Check(writer.get(),
          entry.deflate ? archive_write_zip_set_compression_deflate(writer.get())
                        : archive_write_zip_set_compression_store(writer.get()),
          "compression");
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> header(archive_entry_new(),
                                                                         archive_entry_free);
    archive_entry_set_pathname(header.get(), entry.name.c_str());
    archive_entry_set_filetype(header.get(), AE_IFREG);
    archive_entry_set_perm(header.get(), 0644);
    archive_entry_set_size(header.get(), static_cast<la_int64_t>(entry.data.size()));
    // A fixed time, so that entries do not depend on when the test runs.
    archive_entry_set_mtime(header.get(), 1704067200, 0);
    Check(writer.get(), archive_write_header(writer.get(), header.get()), "header");
    if (!entry.data.empty() &&
        archive_write_data(writer.get(), entry.data.data(), entry.data.size()) < 0) {
      Check(writer.get(), ARCHIVE_FATAL, "data");
    }
  }
  // Closing writes the central directory, so it has to come before `bytes` is returned.
  Check(writer.get(), archive_write_close(writer.get()), "close");
  return bytes;
}

std::string WithZipMethod(std::string zip, uint16_t method) {
  // The method is at offset 8 of a local header and 10 of a central one.
  const struct {
    std::string_view signature;
    size_t method_at;
  } headers[] = {{std::string_view("PK\x03\x04", 4), 8}, {std::string_view("PK\x01\x02", 4), 10}};
  for (const auto& header : headers) {
    for (size_t at = zip.find(header.signature); at != std::string::npos;
         at = zip.find(header.signature, at + 1)) {
      // Stored low byte first, in place, so the archive's length and offsets stay valid. Method 12
      // becomes 0C 00, at offsets 8 and 9 of a local header.
      zip[at + header.method_at] = static_cast<char>(method & 0xFF);
      zip[at + header.method_at + 1] = static_cast<char>(method >> 8);
    }
  }
  return zip;
}

std::string LhaArchive(const std::vector<ArchiveEntry>& entries, std::string_view method) {
  std::string bytes;
  for (const ArchiveEntry& entry : entries) {
    if (entry.deflate) throw std::runtime_error("LHA entries are stored only");
    // The header's size must fit in one byte. It is 22 bytes plus the name, so 200 characters make
    // 222.
    if (entry.name.size() > 200) throw std::runtime_error("LHA name too long");
    // From the method on: the part the header's size and checksum cover.
    std::string header(method.substr(0, 5));
    // A shorter method is padded, as the fields after it have fixed offsets.
    header.resize(5, '-');
    PutLittleEndian(header, entry.data.size(), 4);  // packed size
    PutLittleEndian(header, entry.data.size(), 4);  // original size
    PutLittleEndian(header, 0x58210000, 4);         // DOS time and date, 2024-01-01
    header.push_back(0x20);                         // archive attribute
    header.push_back(0);                            // header level
    header.push_back(static_cast<char>(entry.name.size()));
    header += entry.name;
    PutLittleEndian(header, LhaCrc16(entry.data), 2);
    unsigned checksum = 0;
    for (const char c : header) checksum += static_cast<unsigned char>(c);
    // The size and checksum bytes stand before the part they describe and count in neither: the
    // name "A.TXT" gives a size of 27.
    bytes.push_back(static_cast<char>(header.size()));
    bytes.push_back(static_cast<char>(checksum & 0xFF));
    bytes += header;
    bytes += entry.data;
  }
  bytes.push_back(0);  // the end mark: a header of size 0
  return bytes;
}

std::string ControlDat(std::string_view board_name, std::string_view board_id,
                       std::string_view date, const std::vector<std::string>& more_lines) {
  std::string text;
  for (const std::string_view line : {board_name, std::string_view("Anytown"),
                                      std::string_view("555-1212"), std::string_view("A. Sysop")}) {
    text.append(line).append("\r\n");
  }
  text.append("0,").append(board_id).append("\r\n");
  text.append(date).append("\r\n");
  for (const std::string& line : more_lines) text.append(line).append("\r\n");
  return text;
}

std::string MessageHeader(std::string_view block_count) {
  std::string record(kRecordSize, ' ');
  // Replaces as many characters as it inserts, so the record keeps its 128 bytes: "3" leaves five
  // blanks after it, "12345678" is cut to "123456".
  record.replace(116, std::min<size_t>(block_count.size(), 6), block_count.substr(0, 6));
  return record;
}

std::string MessagesDat(const std::vector<unsigned>& block_counts) {
  std::string bytes = "Produced by a test fixture";
  bytes.resize(kRecordSize, ' ');
  for (const unsigned blocks : block_counts) {
    bytes += MessageHeader(std::to_string(blocks));
    // Starts at 1 because the header is the first block of the count. Counts of 3 and 1 give 1 + 3
    // + 1 records, 640 bytes; a count of 0 or 1 adds a header alone.
    for (unsigned block = 1; block < blocks; ++block) {
      std::string text = "Line of message text " + std::to_string(block) + "\xE3";
      text.resize(kRecordSize, ' ');
      bytes += text;
    }
  }
  return bytes;
}

void WritePacketFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush brings out errors that buffering would hide until the file closes. `errno` may be 0
  // after a stream failure, hence the fallback to EIO.
  if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
    throw std::system_error(errno ? errno : EIO, std::generic_category(), path.string());
  }
}

}  // namespace mopkit::test_support
