#include "platform/dos/host_text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace mopkit::dos {

namespace {

// A DOS text file ends at its first Ctrl+Z, whatever follows it.
constexpr char kEndOfText = 0x1A;

}  // namespace

ssize_t ReadFromHost(int descriptor, std::span<char> into) {
  return ::read(descriptor, into.data(), into.size());
}

HostTextFile::HostTextFile(int descriptor, ReadFile read, std::function<void()> between_reads)
    : descriptor_(descriptor),
      read_(std::move(read)),
      between_reads_(std::move(between_reads)),
      buffer_(kTextReadSize) {}

HostTextFile::~HostTextFile() { ::close(descriptor_); }

bool HostTextFile::fill() {
  if (next_ < end_) return true;
  if (state_ != State::kReading) return false;
  if (between_reads_) between_reads_();
  ssize_t count = 0;
  do {
    count = read_(descriptor_, buffer_);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    state_ = count == 0 ? State::kEnded : State::kFailed;
    return false;
  }
  next_ = 0;
  end_ = std::min(static_cast<size_t>(count), buffer_.size());
  return true;
}

bool HostTextFile::at_end() {
  if (!fill()) return state_ != State::kFailed;
  return buffer_[next_] == kEndOfText;
}

std::optional<std::string> HostTextFile::read_line() {
  std::string line;
  size_t length = 0;  // of the whole line, what was skipped included
  while (fill()) {
    const char* begin = buffer_.data() + next_;
    const size_t left = end_ - next_;
    const auto* line_end = static_cast<const char*>(std::memchr(begin, '\n', left));
    const size_t before_end = line_end == nullptr ? left : static_cast<size_t>(line_end - begin);
    const auto* text_end = static_cast<const char*>(std::memchr(begin, kEndOfText, before_end));
    const size_t taken = text_end == nullptr ? before_end : static_cast<size_t>(text_end - begin);
    line.append(begin, std::min(taken, kMaxTextLine - line.size()));
    length += taken;
    next_ += taken;
    if (text_end != nullptr) break;  // left in place: the text ends there
    if (line_end != nullptr) {
      ++next_;
      break;
    }
  }
  if (state_ == State::kFailed) {
    state_ = State::kEnded;
    return std::nullopt;
  }
  // The CR of a CR LF (or of a last line) is part of the line's end, when
  // it is the line's last character.
  if (length == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace mopkit::dos
