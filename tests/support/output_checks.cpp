/*
 * Checks a terminal output stream by splitting it into escape sequences and plain bytes. Both
 * public checks rest on `ParseSequence`: `FindStrayControl` walks the stream byte by byte and
 * stops at the first thing that does not belong, while `ModesLeftChanged` jumps from one ESC to
 * the next and tracks the state that the sequences leave behind. Malformed sequences are an error
 * to the first and are passed over by the second. Nothing is kept between calls.
 */
#include "tests/support/output_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <span>

#include "platform/terminal/escape_sequences.h"

namespace mopkit::e2e {

namespace {

constexpr char kEsc = '\x1B';

unsigned char Byte(std::string_view s, size_t at) { return static_cast<unsigned char>(s[at]); }

std::string Hex(unsigned value, int digits) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%0*X", digits, value);
  return text.data();
}

// One ESC-introduced sequence, as ECMA-48 frames it.
struct Sequence {
  size_t end = 0;  // one past its last byte
  bool complete = false;
  char kind = 0;  // '[' control sequence, ']' 'P' 'X' '^' '_' strings, 0 otherwise
  std::string_view parameters;
  std::string_view intermediates;
  char final = 0;
};

// `at` must be the position of an ESC. `end` is set on every path and lies past `at`, so a caller
// that resumes there makes progress. For ESC [ ? 2 5 l at offset 0 the result is kind '[',
// parameters "?25", final 'l' and end 6. An incomplete control sequence ends at the byte that did
// not fit, so an ESC there can still start a sequence of its own.
Sequence ParseSequence(std::string_view s, size_t at) {
  Sequence sequence;
  size_t i = at + 1;
  if (i >= s.size()) {
    sequence.end = i;
    return sequence;
  }
  const char introducer = s[i];
  if (introducer == '[') {
    sequence.kind = '[';
    const size_t parameters = ++i;
    while (i < s.size() && Byte(s, i) >= 0x30 && Byte(s, i) <= 0x3F) ++i;
    sequence.parameters = s.substr(parameters, i - parameters);
    const size_t intermediates = i;
    while (i < s.size() && Byte(s, i) >= 0x20 && Byte(s, i) <= 0x2F) ++i;
    sequence.intermediates = s.substr(intermediates, i - intermediates);
    if (i < s.size() && Byte(s, i) >= 0x40 && Byte(s, i) <= 0x7E) {
      sequence.final = s[i];
      sequence.complete = true;
      ++i;
    }
    sequence.end = i;
    return sequence;
  }
  if (std::string_view("]PX^_").find(introducer) != std::string_view::npos) {
    // A string, ended by ST (ESC \) or, for OSC, BEL as xterm accepts.
    sequence.kind = introducer;
    for (++i; i < s.size(); ++i) {
      if (introducer == ']' && s[i] == '\a') {
        sequence.complete = true;
        ++i;
        break;
      }
      if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') {
        sequence.complete = true;
        i += 2;
        break;
      }
      // A control byte inside a string leaves it incomplete and is not consumed. An ESC without a
      // backslash after it is taken as part of the string.
      if (Byte(s, i) < 0x20 && s[i] != kEsc) break;
    }
    sequence.end = i;
    return sequence;
  }
  // `i` still stands on the byte after ESC, which may itself be an intermediate: ESC ( B gives "("
  // and 'B', ESC 7 gives none and '7'. Finals start at 30h here, not at 40h as in a control
  // sequence.
  const size_t intermediates = i;
  while (i < s.size() && Byte(s, i) >= 0x20 && Byte(s, i) <= 0x2F) ++i;
  sequence.intermediates = s.substr(intermediates, i - intermediates);
  if (i < s.size() && Byte(s, i) >= 0x30 && Byte(s, i) <= 0x7E) {
    sequence.final = s[i];
    sequence.complete = true;
    ++i;
  }
  sequence.end = i;
  return sequence;
}

// Length of the UTF-8 character at `at`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view s, size_t at, char32_t& code_point) {
  const unsigned char lead = Byte(s, at);
  size_t length = 0;
  // Continuation bytes (80h to BFh) cannot lead, and C0h and C1h could only begin overlong forms.
  // `code_point` starts with the lead's payload bits and is meaningful only when the returned
  // length is not 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop reads ahead, so a character cut off by the end of the stream counts as
  // invalid.
  if (at + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = Byte(s, at + k);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C2h 9Bh gives 2, then 2 * 64 + 1Bh = 9Bh.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return length;
}

// The context is at most 32 bytes, starting 16 before the offset: offset 40 shows bytes 24 to 55,
// offset 5 starts at 0. The window is cut at the stream's end.
StrayControl Stray(std::string_view s, size_t at, std::string what) {
  const size_t from = at < 16 ? 0 : at - 16;
  return {at, std::move(what), Escaped(s.substr(from, std::min<size_t>(32, s.size() - from)))};
}

// The state that a mode is expected to be in once the program is done.
struct ModeDefault {
  int number;
  bool on;
  const char* name;
};

// Only modes listed here can be reported, in this order; others are recorded while parsing but
// never compared.
constexpr ModeDefault kPrivateModes[] = {
    {1, false, "application cursor keys"},
    {6, false, "origin mode"},
    {7, true, "autowrap"},
    {25, true, "cursor visible"},
    {47, false, "alternate screen"},
    {66, false, "application keypad"},
    {69, false, "left and right margins"},
    {1000, false, "mouse reporting"},
    {1002, false, "mouse drag reporting"},
    {1003, false, "mouse motion reporting"},
    {1004, false, "focus reporting"},
    {1005, false, "UTF-8 mouse encoding"},
    {1006, false, "SGR mouse encoding"},
    {1015, false, "urxvt mouse encoding"},
    {1047, false, "alternate screen"},
    {1049, false, "alternate screen"},
    {2004, false, "bracketed paste"},
};

constexpr ModeDefault kAnsiModes[] = {
    {4, false, "insert mode"},
    {20, false, "automatic newline"},
};

}  // namespace

// Bytes from 80h up pass through unchanged, so UTF-8 text stays readable in a message.
std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "<" + Hex(byte, 2) + ">";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Returns the first offender only. `i` stands at the start of a character or sequence on each
// turn, because every branch either skips a whole unit or returns.
std::optional<StrayControl> FindStrayControl(std::string_view output) {
  size_t i = 0;
  while (i < output.size()) {
    const unsigned char byte = Byte(output, i);
    if (byte == kEsc) {
      const Sequence sequence = ParseSequence(output, i);
      if (!sequence.complete) return Stray(output, i, "unfinished or malformed escape sequence");
      i = sequence.end;
    } else if (byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a') {
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      return Stray(output, i, "byte " + Hex(byte, 2) + "h");
    } else if (byte < 0x80) {
      ++i;
    } else {
      char32_t code_point = 0;
      const size_t length = Utf8Length(output, i, code_point);
      if (length == 0) return Stray(output, i, "invalid UTF-8 byte " + Hex(byte, 2) + "h");
      // Valid UTF-8 can still encode a C1 control, which a terminal may obey: U+009B is the
      // one-character form of ESC [.
      if (code_point >= 0x80 && code_point <= 0x9F) {
        return Stray(output, i, "C1 control U+" + Hex(code_point, 4));
      }
      i += length;
    }
  }
  return std::nullopt;
}

// Only the final state counts: a cursor hidden and later shown again is not reported. A mode that
// the stream never touched has no map entry and is taken to be at its default.
std::vector<std::string> ModesLeftChanged(std::string_view output) {
  std::map<int, bool> private_modes;
  std::map<int, bool> ansi_modes;
  int cursor_shape = 0;  // 0: the terminal's own
  bool scroll_region = false;
  bool keypad_application = false;
  // Titles pushed and not popped; below 0, one popped that the stream never
  // pushed, which takes away one of whoever ran it.
  int titles_pushed = 0;
  bool popped_unpushed = false;

  // The search resumes at the end of the parsed sequence, so the body of a complete string is not
  // mistaken for further sequences.
  for (size_t i = output.find(kEsc); i != std::string_view::npos; i = output.find(kEsc, i)) {
    const Sequence sequence = ParseSequence(output, i);
    i = sequence.end;
    if (!sequence.complete) continue;
    if (sequence.kind == 0 && sequence.intermediates.empty()) {
      if (sequence.final == '=') keypad_application = true;
      if (sequence.final == '>') keypad_application = false;
      if (sequence.final == 'c') {  // a full reset undoes everything
        private_modes.clear();
        ansi_modes.clear();
        cursor_shape = 0;
        scroll_region = keypad_application = false;
      }
      continue;
    }
    if (sequence.kind != '[') continue;
    std::string_view parameters = sequence.parameters;
    if ((sequence.final == 'h' || sequence.final == 'l') && sequence.intermediates.empty()) {
      // The question mark stands once before the whole list, so it picks the map for every number
      // in it. Private and ANSI modes need separate maps since the same number means different
      // things in each.
      const bool is_private = parameters.starts_with('?');
      if (is_private) parameters.remove_prefix(1);
      for (int number : CsiNumbers(parameters)) {
        (is_private ? private_modes : ansi_modes)[number] = sequence.final == 'h';
      }
    } else if (sequence.final == 'q' && sequence.intermediates == " ") {
      const std::vector<int> shape = CsiNumbers(parameters);
      cursor_shape = shape.empty() ? 0 : shape.front();
    } else if (sequence.final == 't' && sequence.intermediates.empty()) {
      const std::vector<int> operation = CsiNumbers(parameters);
      if (!operation.empty() && operation.front() == 22) ++titles_pushed;
      // The count goes back to 0 after an unmatched pop, so that a later push left open still
      // shows: a pop followed by a push yields both messages.
      if (!operation.empty() && operation.front() == 23 && --titles_pushed < 0) {
        popped_unpushed = true;
        titles_pushed = 0;
      }
    } else if (sequence.final == 'r' && sequence.intermediates.empty() &&
               !parameters.starts_with('?')) {
      // Without parameters the sequence gives the region back to the whole screen.
      scroll_region = !parameters.empty();
    }
  }

  std::vector<std::string> changed;
  auto check = [&changed](const std::map<int, bool>& modes, std::span<const ModeDefault> defaults,
                          const char* prefix) {
    // Walks the defaults rather than the recorded modes, which keeps the messages in table order.
    for (const ModeDefault& mode : defaults) {
      const auto found = modes.find(mode.number);
      if (found != modes.end() && found->second != mode.on) {
        changed.push_back(prefix + std::to_string(mode.number) + " " + mode.name +
                          (found->second ? " left on" : " left off"));
      }
    }
  };
  check(private_modes, kPrivateModes, "?");
  check(ansi_modes, kAnsiModes, "");
  if (cursor_shape != 0) changed.push_back("cursor shape left at " + std::to_string(cursor_shape));
  if (scroll_region) changed.push_back("scroll region left set");
  if (keypad_application) changed.push_back("application keypad left on");
  if (titles_pushed > 0) changed.push_back("window title left pushed");
  if (popped_unpushed) changed.push_back("a window title popped that was not pushed");
  return changed;
}

}  // namespace mopkit::e2e
