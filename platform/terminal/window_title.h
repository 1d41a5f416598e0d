#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mopkit {

// The terminal window's title while the program runs. Only terminals of the
// xterm family keep a stack of titles, so only there can the program set one
// and give the terminal's own back at the end; anywhere else a title it set
// would stay behind.

// The most bytes of title text sent; longer ones are cut between characters.
inline constexpr size_t kTitleBound = 200;

// Whether a terminal keeps a title stack: one whose TERM is `term` and whose
// terminfo entry has the XT flag (`xt`), or whose TERM names an xterm. Never
// under a multiplexer (`tmux_set`: $TMUX is set, `sty_set`: $STY is set, or
// a TERM of screen or tmux), which keeps no stack of the outer terminal's.
bool KeepsTitleStack(std::string_view term, bool xt, bool tmux_set, bool sty_set);

// `title` as it is safe to send inside a title sequence: valid UTF-8 only,
// without C0 controls, DEL or C1 controls (U+0080 to U+009F), and at most
// kTitleBound bytes, cut before the character that would pass it.
std::string PrintableTitle(std::string_view title);

// The bytes that push the terminal's title (CSI 22;0 t) and then set
// PrintableTitle(title) as the window's (OSC 2, ended by BEL); empty when
// nothing of `title` is left to show.
std::string PushAndSetTitle(std::string_view title);

// The bytes that pop the title pushed, giving back the terminal's own.
std::string PopTitle();

}  // namespace mopkit
