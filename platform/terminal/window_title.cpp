#include "platform/terminal/window_title.h"

#include "platform/core/utf8.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

// Window manipulation (CSI Ps ; 0 t): 22 pushes the icon and window titles,
// 23 pops them.
constexpr int kPushTitle = 22;
constexpr int kPopTitle = 23;
constexpr int kBothTitles = 0;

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
    const auto character = DecodeUtf8At(title, 0);
    if (!character) {
      title.remove_prefix(1);  // a byte that is no character's
      continue;
    }
    const size_t length = character->length;
    if (!IsControl(character->code)) {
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
