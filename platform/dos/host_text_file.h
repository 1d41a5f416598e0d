#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mopkit::dos {

// The longest text line DOS keeps; the rest of a longer line is skipped.
inline constexpr size_t kMaxTextLine = 255;
// How much one read(2) takes in; long work checks for a break this often.
inline constexpr size_t kTextReadSize = 64 * 1024;

// read(2), as text files are read; a test puts its own in to make a read
// come short or fail.
using ReadFile = std::function<ssize_t(int descriptor, std::span<char> into)>;
ssize_t ReadFromHost(int descriptor, std::span<char> into);

// A host file read as a DOS text file, line by line through one buffer, so
// that a line of any length costs reading, not memory. A line ends at LF or
// CR LF (the end is not kept); the text ends at the end of the file or at
// its first Ctrl+Z. A failed read is a result: the line it cut off is
// lost, and the file ends there.
class HostTextFile {
 public:
  // Takes the descriptor over; `between_reads` runs before each read(2).
  HostTextFile(int descriptor, ReadFile read, std::function<void()> between_reads);
  ~HostTextFile();
  HostTextFile(const HostTextFile&) = delete;
  HostTextFile& operator=(const HostTextFile&) = delete;

  // True when no line is left. False while a failed read waits to be
  // reported, as the file holds more than could be read.
  bool at_end();
  // The next line, its first kMaxTextLine characters; nothing when a read
  // failed (at_end is true from then on).
  std::optional<std::string> read_line();

 private:
  enum class State { kReading, kEnded, kFailed };
  // Makes sure the buffer holds a byte unless the file has ended or failed.
  bool fill();

  int descriptor_;
  ReadFile read_;
  std::function<void()> between_reads_;
  std::vector<char> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
  State state_ = State::kReading;
};

}  // namespace mopkit::dos
