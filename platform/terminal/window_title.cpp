#include "platform/terminal/window_title.h"

#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

// Window manipulation (CSI Ps ; 0 t): 22 pushes the icon and window titles,
// 23 pops them.
constexpr int kPushTitle = 22;
constexpr int kPopTitle = 23;
constexpr int kBothTitles = 0;

// The length of the well-formed UTF-8 character at the start of `bytes`
// (never overlong, a surrogate or past U+10FFFF), with its code point; 0 when
// the bytes there do not make one.
size_t CharacterLength(std::string_view bytes, char32_t& code_point) {
  const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  size_t length = 0;
  // The range of the byte after the lead; the rest are 80 to BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  code_point = static_cast<char32_t>(lead & (0x7F >> length));
  for (size_t i = 1; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | static_cast<char32_t>(at(i) & 0x3F);
  }
  return length;
}

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace

bool KeepsTitleStack(std::string_view term, bool xt, bool tmux_set, bool sty_set) {
  if (tmux_set || sty_set || term.starts_with("screen") || term.starts_with("tmux")) return false;
  return xt || term.starts_with("xterm");
}

std::string PrintableTitle(std::string_view title) {
  std::string text;
  while (!title.empty()) {
    char32_t code_point = 0;
    const size_t length = CharacterLength(title, code_point);
    if (length == 0) {
      title.remove_prefix(1);  // a byte that is no character's
      continue;
    }
    if (!IsControl(code_point)) {
      if (text.size() + length > kTitleBound) break;
      text += title.substr(0, length);
    }
    title.remove_prefix(length);
  }
  return text;
}

std::string PushAndSetTitle(std::string_view title) {
  const std::string text = PrintableTitle(title);
  if (text.empty()) return {};
  // BEL rather than ST: it is what xterm's own terminfo ends the title with,
  // and every terminal of the family takes it.
  return Csi({kPushTitle, kBothTitles}, 't') + "\x1b]2;" + text + '\a';
}

std::string PopTitle() { return Csi({kPopTitle, kBothTitles}, 't'); }

}  // namespace mopkit
