/*
 * Checks the window title's sequences as plain text, with no terminal and no environment: each
 * function gets its input as arguments. KeepsTitleStack decides from the terminal's name and three
 * flags whether a title can be pushed and popped. PrintableTitle drops what may not stand in a
 * title and cuts the rest to kTitleBound bytes; PushAndSetTitle wraps a title cleaned of controls
 * in its sequences, and PopTitle gives the one that brings the old title back.
 */
#include "platform/terminal/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

// A multiplexer outweighs the XT flag, whether it shows in the name, as in tmux-256color, or in
// one of the last two flags.
TEST(WindowTitle, OnlyTerminalsOfTheXtermFamilyOutsideAMultiplexerKeepATitleStack) {
  struct Case {
    const char* name;
    const char* term;
    bool xt;
    bool tmux_set;
    bool sty_set;
    bool keeps;
  };
  const Case cases[] = {
      {"xterm with XT", "xterm-256color", true, false, false, true},
      {"xterm without XT: by its TERM", "xterm-256color", false, false, false, true},
      {"plain xterm", "xterm", false, false, false, true},
      {"another terminal whose entry has XT", "mopkit-test-term", true, false, false, true},
      {"screen, even with XT", "screen-256color", true, false, false, false},
      {"tmux, even with XT", "tmux-256color", true, false, false, false},
      {"xterm inside tmux", "xterm-256color", true, true, false, false},
      {"xterm inside screen", "xterm-256color", true, false, true, false},
      {"Linux console", "linux", false, false, false, false},
      {"VT100", "vt100", false, false, false, false},
      {"an unknown terminal", "no-such-terminal", false, false, false, false},
      {"TERM empty", "", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeepsTitleStack(c.term, c.xt, c.tmux_set, c.sty_set), c.keeps);
  }
}

TEST(WindowTitle, OnlyWholePrintableCharactersAreKept) {
  struct Case {
    const char* name;
    std::string title;
    std::string printable;
  };
  // Only the control bytes go, not the sequence they began: ESC ] 2 ; leaves ]2; behind. A broken
  // character costs only its own bytes: E2 needs continuation bytes, the C4 that follows is not
  // one, so E2 is dropped and U+011C stays whole. The literals are split where a hexadecimal
  // escape would take in the next letter.
  const Case cases[] = {
      {"plain", "mopkit: Dry run · /home/al", "mopkit: Dry run · /home/al"},
      {"C0 controls and DEL",
       "a\x1b]2;b\ac\x7f"
       "d\te",
       "a]2;bcde"},
      {"C1 controls as UTF-8", "a\u0085b\u009bc\u009cd\u0080e", "abcde"},
      // Its second byte is 9C, which alone would be C1's string terminator.
      {"U+011C whole", "/home/\u011ceorge/\u011c", "/home/\u011ceorge/\u011c"},
      {"the bytes of C1 controls outside UTF-8",
       "a\x9c"
       "b\x9b"
       "c",
       "abc"},
      {"a character cut short", "ab\xc4", "ab"},
      {"a lead byte before a character", "a\xe2\u011c", "a\u011c"},
      {"overlong ESC",
       "a\xc0\x9b"
       "b",
       "ab"},
      {"a surrogate",
       "a\xed\xa0\x80"
       "b",
       "ab"},
      {"past U+10FFFF",
       "a\xf4\x90\x80\x80"
       "b",
       "ab"},
      {"four bytes", "a\U0001F4E8b", "a\U0001F4E8b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintableTitle(c.title), c.printable);
  }
}

TEST(WindowTitle, ALongTitleIsCutBetweenCharactersAtTheBound) {
  struct Case {
    const char* name;
    std::string title;
    std::string kept;
  };
  // One byte short of the bound: an e still fits, while the two bytes of U+011C would end one past
  // it, so that character is dropped whole.
  const std::string filled(kTitleBound - 1, 'd');
  const Case cases[] = {
      {"exactly the bound", filled + "e", filled + "e"},
      {"one byte past it", filled + "ef", filled + "e"},
      {"a character of two bytes across it", filled + "\u011c", filled},
      {"a character of three across it", std::string(kTitleBound - 2, 'd') + "\u2026",
       std::string(kTitleBound - 2, 'd')},
      {"dropped controls do not count",
       filled + "\x1b\x1b"
                "e",
       filled + "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = PrintableTitle(c.title);
    EXPECT_EQ(kept, c.kept);
    EXPECT_LE(kept.size(), kTitleBound);
  }
}

TEST(WindowTitle, PushedThenSetAndPopped) {
  // The BEL in the argument is dropped; the one that ends the expected text closes the title
  // sequence.
  EXPECT_EQ(PushAndSetTitle("mopkit: Dry run · /h/\u011c\x07"),
            "\x1b[22;0t\x1b]2;mopkit: Dry run · /h/\u011c\a");
  EXPECT_EQ(PushAndSetTitle("\x1b\x07"), "") << "nothing left to show: no push either";
  EXPECT_EQ(PopTitle(), "\x1b[23;0t");
}

}  // namespace
}  // namespace mopkit
