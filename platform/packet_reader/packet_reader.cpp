/*
 * Streams a ZIP or LHA archive through libarchive once, from a descriptor or from memory, and
 * gathers the board's identity and the message count. Both entry points open a reader and hand the
 * open status to a PacketWalk, which takes the headers in turn, feeds the data of matching entries
 * to the control text or the message counter, and stops as soon as it has what the packet type
 * needs. Failures become verdicts, while a spent budget still returns what was gathered. The byte
 * allowance is shared by all entries read in that run.
 */
#include "platform/packet_reader/packet_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/packet_reader/control_lines.h"
#include "platform/packet_reader/message_records.h"

namespace mopkit {

namespace {

using Verdict = PacketContents::Verdict;
using Count = PacketContents::Count;
using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Only the two formats packets come in: every other reader libarchive has is
// code a hostile packet could reach for nothing.
ArchiveReader NewReader() {
  ArchiveReader reader(archive_read_new(), archive_read_free);
  if (reader) {
    archive_read_support_format_zip_streamable(reader.get());
    archive_read_support_format_lha(reader.get());
  }
  return reader;
}

// Where the bytes come from when they are read from a descriptor, and the
// errno of a read that failed, which makes the packet unreadable rather than
// damaged.
struct DescriptorSource {
  int fd = -1;
  int read_errno = 0;
  std::array<unsigned char, 64 * 1024> buffer{};
};

la_ssize_t ReadFromDescriptor(archive* reader, void* client, const void** block) {
  auto* source = static_cast<DescriptorSource*>(client);
  *block = source->buffer.data();
  for (;;) {
    const ssize_t got = ::read(source->fd, source->buffer.data(), source->buffer.size());
    // Zero goes back as it is and tells libarchive that the input has ended.
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    // Kept outside libarchive's own error so that failure() can tell a failed descriptor from bad
    // archive data.
    source->read_errno = errno;
    archive_set_error(reader, errno, "read failed");
    return -1;
  }
}

// Counts the CPU time of the whole process, all threads together; time spent blocked in a read
// does not use up the budget.
std::chrono::nanoseconds ProcessCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// Both separators count, so "QWK\CONTROL.DAT" gives "CONTROL.DAT"; a path that ends in one gives
// an empty name, which matches no role.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string Sanitised(const char* reason) {
  std::string text(reason ? reason : "");
  text.resize(std::min(text.size(), PacketContents::kMaxDetail));
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

// The packet's entries as they stream by, each that matters fed to what it
// tells, until everything is known or the budget is spent.
class PacketWalk {
 public:
  PacketWalk(archive* reader, PacketType type, const ReadBudget& budget, const int* read_errno)
      : reader_(reader),
        type_(type),
        budget_(budget),
        read_errno_(read_errno),
        cpu_start_(ProcessCpuTime()) {}

  PacketContents run(int open_status) {
    // A failed open counts as a failure at the first header, since no entry has been seen yet.
    if (open_status != ARCHIVE_OK) return failure(true);
    for (bool first = true;; first = false) {
      archive_entry* entry = nullptr;
      const int status = archive_read_next_header(reader_, &entry);
      if (status == ARCHIVE_EOF) break;
      // A warning leaves the entry usable, so only results worse than ARCHIVE_WARN end the walk
      // here.
      if (status < ARCHIVE_WARN) return failure(first);
      if (const auto stop = take(entry)) return *stop;
      // Tested before the clock, so that an answer completed by this entry is not reported as cut
      // off by the budget.
      if (done()) break;
      if (over_time()) return budget_spent();
    }
    return finished();
  }

 private:
  enum class Role { kNone, kControl, kMessages, kReplies };

  Role role_of(archive_entry* entry) const {
    const char* path = archive_entry_pathname(entry);
    if (path == nullptr || archive_entry_filetype(entry) == AE_IFDIR) return Role::kNone;
    const std::string_view name = BaseName(path);
    if (type_ == PacketType::kQwk) {
      // The first match wins: once control_ or messages_ holds a value, a later entry of the same
      // name has no role.
      if (!control_ && EqualsIgnoringAsciiCase(name, "CONTROL.DAT")) return Role::kControl;
      if (!messages_ && EqualsIgnoringAsciiCase(name, "MESSAGES.DAT")) return Role::kMessages;
      return Role::kNone;
    }
    // Longer than four means the stem has at least one character; ".MSG" alone is not taken.
    if (!messages_ && name.size() > 4 &&
        EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".MSG")) {
      return Role::kReplies;
    }
    return Role::kNone;
  }

  // Reads the entry if it matters; the contents to give back when reading has to stop.
  std::optional<PacketContents> take(archive_entry* entry) {
    const Role role = role_of(entry);
    if (role == Role::kNone) return std::nullopt;  // the next header skips it
    if (archive_entry_is_encrypted(entry)) return Failed(Verdict::kUnsupportedMethod);
    if (role == Role::kReplies) {
      const std::string_view name = BaseName(archive_entry_pathname(entry));
      // "MYBBS.MSG" has nine characters, so the first five are kept: "MYBBS".
      board_id_ = name.substr(0, std::min(name.size() - 4, PacketContents::kMaxText));
    }
    std::string control_text;
    // Set before the first byte arrives, so an empty entry still counts as found rather than
    // missing.
    if (role != Role::kControl) messages_.emplace();
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int status = archive_read_data_block(reader_, &block, &size, &offset);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK) return failure(false);
      // Tested before clipping: with 100 bytes left, a block of 150 sets the flag, 100 are used
      // and nothing is left. A block of exactly 100 does not set it.
      const bool over_bytes = size > bytes_left_;
      size = std::min<uint64_t>(size, bytes_left_);
      bytes_left_ -= size;
      const std::span data(static_cast<const unsigned char*>(block), size);
      bool more = true;
      if (role == Role::kControl) {
        // The loop ends once the text is full, so this difference cannot wrap: with 4096 as the
        // limit and 3000 bytes gathered, a block of 2000 adds 1096.
        const size_t kept = std::min(size, kControlBytesRead - control_text.size());
        control_text.append(reinterpret_cast<const char*>(data.data()), kept);
        more = control_text.size() < kControlBytesRead;
      } else {
        more = messages_->feed(data);
      }
      if (!more) break;  // the rest of the entry does not matter
      // Comes after the break, so an entry that got all it needed is accepted even when the budget
      // went with its last block.
      if (over_bytes || over_time()) {
        if (role == Role::kControl) control_ = ParseControlLines(control_text);
        return budget_spent();
      }
    }
    if (role == Role::kControl) control_ = ParseControlLines(control_text);
    if (role != Role::kControl) messages_done_ = true;
    return std::nullopt;
  }

  bool done() const {
    return type_ == PacketType::kQwk ? control_ && messages_done_ : messages_done_;
  }

  bool over_time() const { return ProcessCpuTime() - cpu_start_ > budget_.cpu; }

  static PacketContents Failed(Verdict verdict, std::string detail = {}) {
    return {.verdict = verdict, .detail = std::move(detail)};
  }

  // The verdict on a libarchive failure: unreadable if the descriptor failed,
  // not an archive if no format claimed the first bytes, an unsupported
  // method if libarchive says so: it has no error code of its own for that,
  // only its file format error (EILSEQ, which archive.h does not name) and a
  // reason that begins "Unsupported".
  PacketContents failure(bool at_first_header) const {
    if (read_errno_ != nullptr && *read_errno_ != 0) return Failed(Verdict::kUnreadable);
    if (at_first_header && archive_format(reader_) == 0) return Failed(Verdict::kNotArchive);
    const char* reason = archive_error_string(reader_);
    if (archive_errno(reader_) == EILSEQ && reason != nullptr &&
        std::string_view(reason).starts_with("Unsupported")) {
      return Failed(Verdict::kUnsupportedMethod);
    }
    return Failed(Verdict::kDamaged, Sanitised(reason));
  }

  PacketContents budget_spent() const {
    // When no message entry has been reached yet, the result is zero messages with kBudget, not
    // kMissing.
    PacketContents contents = read();
    contents.count = Count::kBudget;
    return contents;
  }

  PacketContents finished() const {
    if (type_ == PacketType::kQwk && !control_) return Failed(Verdict::kNoControl);
    if (type_ == PacketType::kRep && !messages_) return Failed(Verdict::kNoReplies);
    return read();
  }

  PacketContents read() const {
    // A REP packet keeps the ID taken from its entry name; for QWK board_id_ is empty and the
    // control lines supply it.
    PacketContents contents{.verdict = Verdict::kRead, .board_id = board_id_};
    if (control_) {
      contents.board_name = control_->board_name;
      contents.board_id = control_->board_id;
      contents.packet_date = control_->packet_date;
    }
    contents.messages = messages_ ? messages_->messages() : 0;
    contents.count = messages_ ? messages_->count() : Count::kMissing;
    return contents;
  }

  archive* reader_;
  PacketType type_;
  ReadBudget budget_;
  const int* read_errno_;
  std::chrono::nanoseconds cpu_start_;
  // Initialised from budget_, which must stay declared above it.
  uint64_t bytes_left_ = budget_.inflated_bytes;
  std::optional<ControlLines> control_;
  std::optional<MessageRecords> messages_;
  bool messages_done_ = false;
  std::string board_id_;
};

}  // namespace

PacketContents ReadPacket(int fd, PacketType type, ReadBudget budget) {
  const ArchiveReader reader = NewReader();
  const auto source = std::make_unique<DescriptorSource>();
  source->fd = fd;
  if (!reader) return {.verdict = Verdict::kUnreadable};
  // libarchive calls back into source on later reads too, so it has to live until run returns.
  const int status =
      archive_read_open(reader.get(), source.get(), nullptr, ReadFromDescriptor, nullptr);
  return PacketWalk(reader.get(), type, budget, &source->read_errno).run(status);
}

PacketContents ReadPacketBytes(std::span<const unsigned char> bytes, PacketType type,
                               ReadBudget budget) {
  const ArchiveReader reader = NewReader();
  if (!reader) return {.verdict = Verdict::kUnreadable};
  const int status = archive_read_open_memory(reader.get(), bytes.data(), bytes.size());
  // There is no descriptor and so no errno to consult; null makes failure() skip that test.
  return PacketWalk(reader.get(), type, budget, nullptr).run(status);
}

}  // namespace mopkit
