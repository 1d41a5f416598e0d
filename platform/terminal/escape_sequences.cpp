#include "platform/terminal/escape_sequences.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/core/utf8.h"

namespace mopkit {

namespace {

constexpr char kEscape = '\x1b';
// NUL stands for "no private marker"; it is never sent, because Put then leaves out the
// introducer's third byte.
constexpr char kNoMarker = '\0';
// The most that one number takes in decimal.
constexpr size_t kNumberSize = std::numeric_limits<int>::digits10 + 2;

// Collects a sequence in a string.
class GrowingOutput {
 public:
  void put(std::string_view bytes) { text_ += bytes; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Collects a sequence in a caller's buffer; remembers when it ran out of room.
class FixedOutput {
 public:
  explicit FixedOutput(std::span<char> buffer) : buffer_(buffer) {}
  void put(std::string_view bytes) {
    // `used_` never exceeds the buffer's size, so the subtraction cannot wrap. After one piece is
    // refused, later ones are too, even if they would fit, so no sequence is left with a gap.
    if (overflowed_ || bytes.size() > buffer_.size() - used_) {
      overflowed_ = true;
      return;
    }
    bytes.copy(buffer_.data() + used_, bytes.size());
    used_ += bytes.size();
  }
  // After an overflow the buffer may already hold the first pieces, so only this length tells
  // whether its contents count.
  size_t length() const { return overflowed_ ? 0 : used_; }

 private:
  std::span<char> buffer_;
  size_t used_ = 0;
  bool overflowed_ = false;
};

// ESC [, the private marker if any, the parameters, the final byte.
template <typename Output>
void Put(Output& out, char marker, std::span<const int> parameters, char final_byte) {
  const std::array introducer{kEscape, '[', marker};
  out.put(std::string_view(introducer.data(), marker == kNoMarker ? 2 : 3));
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out.put(";");
    // Room for a sign and ten digits, so the conversion of any int fits and its error code needs
    // no check.
    std::array<char, kNumberSize> number{};
    const char* end =
        std::to_chars(number.data(), number.data() + number.size(), parameters[i]).ptr;
    out.put(std::string_view(number.data(), end));
  }
  out.put(std::string_view(&final_byte, 1));
}

std::string Format(char marker, std::span<const int> parameters, char final_byte) {
  GrowingOutput out;
  Put(out, marker, parameters, final_byte);
  return out.take();
}

// The span only borrows the list's array, so it must be used within the calling expression and not
// stored.
std::span<const int> AsSpan(std::initializer_list<int> list) { return {list.begin(), list.size()}; }

// The length of the element at `start`: an escape sequence, a UTF-8
// character or a single byte; up to the end of `bytes` when it is unfinished.
size_t ElementLength(std::string_view bytes, size_t start) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto in = [](unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
  };
  const size_t size = bytes.size();
  const unsigned char first = at(start);
  size_t i = start + 1;
  if (first == 0x1B) {
    if (i == size) return i - start;
    const unsigned char kind = at(i++);
    if (kind == '[') {
      // Parameters and intermediates, then the final byte.
      while (i < size && in(at(i), 0x20, 0x3F)) ++i;
      if (i < size && in(at(i), 0x40, 0x7E)) ++i;
    } else if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
      // A string, ended by BEL or by ST (ESC \).
      while (i < size && at(i) != 0x07 && !(at(i) == 0x1B && i + 1 < size && at(i + 1) == '\\')) {
        ++i;
      }
      i = std::min(size, i + (i < size && at(i) == 0x1B ? 2 : 1));
    } else if (in(kind, 0x20, 0x2F)) {
      while (i < size && in(at(i), 0x20, 0x2F)) ++i;
      if (i < size) ++i;
    }
    return i - start;
  }
  // A lead byte by its form alone (C0h-FFh), well-formed or not, takes the
  // continuation bytes that follow it, up to the length it announces.
  const size_t length = Utf8LengthFromLead(first);
  while (i < size && i < start + length && IsUtf8Continuation(at(i))) ++i;
  return i - start;
}

}  // namespace

std::string Csi(std::span<const int> parameters, char final_byte) {
  return Format(kNoMarker, parameters, final_byte);
}

std::string Csi(std::initializer_list<int> parameters, char final_byte) {
  return Csi(AsSpan(parameters), final_byte);
}

size_t FormatCsi(std::span<char> out, std::span<const int> parameters, char final_byte) {
  FixedOutput fixed(out);
  Put(fixed, kNoMarker, parameters, final_byte);
  return fixed.length();
}

std::string DecSet(int mode) { return Format('?', AsSpan({mode}), 'h'); }
std::string DecReset(int mode) { return Format('?', AsSpan({mode}), 'l'); }

std::string Sgr(std::span<const int> parameters) { return Csi(parameters, 'm'); }
std::string Sgr(std::initializer_list<int> parameters) { return Sgr(AsSpan(parameters)); }

std::string CursorPosition(int row, int column) {
  // Row 1 is still written here: row 1, column 5 gives ESC [ 1 ; 5 H.
  if (column != 1) return Csi({row, column}, 'H');
  return row == 1 ? Csi({}, 'H') : Csi({row}, 'H');
}

std::string CursorToRow(int row) { return Csi({row}, 'H'); }

std::string CursorForward(int columns) { return columns == 1 ? Csi({}, 'C') : Csi({columns}, 'C'); }

std::string ScrollRegion(int top, int bottom) { return Csi({top, bottom}, 'r'); }
std::string WholeScrollRegion() { return Csi({}, 'r'); }

std::string EraseDisplay() { return Csi({2}, 'J'); }
std::string EraseToDisplayEnd() { return Csi({}, 'J'); }

std::string EraseCharacters(int cells) { return cells == 1 ? Csi({}, 'X') : Csi({cells}, 'X'); }
std::string EraseToLineEnd() { return Csi({}, 'K'); }

std::string ReverseIndex() { return {kEscape, 'M'}; }

std::vector<int> CsiNumbers(std::string_view parameters) {
  std::vector<int> numbers;
  while (!parameters.empty()) {
    const size_t separator = parameters.find(';');
    std::string_view field = parameters.substr(0, separator);
    field = field.substr(0, field.find(':'));
    // Stays 0 when the field has no leading digits or its number overflows an int, since
    // from_chars then leaves it untouched.
    int number = 0;
    std::from_chars(field.data(), field.data() + field.size(), number);
    numbers.push_back(number);
    if (separator == std::string_view::npos) break;
    // After a trailing ';' nothing remains and the loop ends, so "12;" gives only 12, while ";5"
    // gives 0 and 5.
    parameters.remove_prefix(separator + 1);
  }
  return numbers;
}

size_t ElementEnd(std::string_view bytes, size_t position, size_t from) {
  // Each element is at least one byte long, so the scan always advances. With 'a' followed by ESC
  // [ 1 m, position 3 gives 5, and position 1 stays 1.
  size_t end = from;
  while (end < position && end < bytes.size()) end += ElementLength(bytes, end);
  return end;
}

}  // namespace mopkit
