// The terminal window's title, which says what Enter will do on every
// terminal size: pushed and set before the first paint on terminals of the
// xterm family, popped at every end. The harness's terminal ignores the push
// and the pop, so the raw output is what is read.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/output_checks.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

constexpr std::string_view kPush = "\x1b[22;0t";
constexpr std::string_view kPop = "\x1b[23;0t";
constexpr std::string_view kSetTitle = "\x1b]2;";
// The harness runs the program's clock fast, which the mode's words say last.
constexpr std::string_view kFastClock = " · fast clock";

// Any sequence that pushes, pops or sets a title, in whatever form: CSI 22
// or 23 with any parameters after, OSC 0, 1 or 2.
struct TitleSequence {
  size_t offset;
  std::string bytes;  // the whole sequence
};

std::vector<TitleSequence> TitleSequences(std::string_view output) {
  std::vector<TitleSequence> found;
  for (size_t at = output.find('\x1b'); at != std::string_view::npos;
       at = output.find('\x1b', at + 1)) {
    const std::string_view rest = output.substr(at);
    size_t end = std::string_view::npos;
    if (rest.starts_with("\x1b[22") || rest.starts_with("\x1b[23")) {
      end = rest.find_first_not_of("0123456789;", 2);
      if (end != std::string_view::npos && rest[end] != 't') end = std::string_view::npos;
    } else if (rest.starts_with("\x1b]0;") || rest.starts_with("\x1b]1;") ||
               rest.starts_with("\x1b]2;")) {
      end = rest.find_first_of("\a\x1b", 4);  // BEL, or the ESC of ST
      if (end != std::string_view::npos && rest[end] == '\x1b') ++end;
    }
    if (end != std::string_view::npos) found.push_back({at, std::string(rest.substr(0, end + 1))});
  }
  return found;
}

// The title sequences of a whole run: the push, then `title` set, both
// before the program's first paint (its first erase of the screen), and the
// pop last of all.
void ExpectTitleThroughTheRun(const PtySession& session, const std::string& title) {
  const std::string& output = session.output();
  const std::vector<TitleSequence> sequences = TitleSequences(output);
  ASSERT_EQ(sequences.size(), 3u) << Escaped(output.substr(0, 200));
  EXPECT_EQ(sequences[0].bytes, kPush);
  EXPECT_EQ(sequences[1].bytes, std::string(kSetTitle) + title + '\a');
  EXPECT_EQ(sequences[1].offset, sequences[0].offset + kPush.size()) << "set as soon as pushed";
  const size_t first_paint = output.find("\x1b[2J");
  ASSERT_NE(first_paint, std::string::npos);
  EXPECT_LT(sequences[1].offset, first_paint);
  EXPECT_EQ(sequences[2].bytes, kPop);
}

TEST(WindowTitle, SaysTheModeUntilEachKindOfEndGivesTheTerminalsTitleBack) {
  enum class End { kEnterAtTheList, kCtrlC, kSigterm };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string words;
    End end;
  };
  const Case cases[] = {
      {"for good, Enter at the list",
       {"QWK"},
       "Enter deletes the tagged packets for good",
       End::kEnterAtTheList},
      {"a dry run, Ctrl+C", {"-n", "QWK"}, "Dry run: nothing will be deleted", End::kCtrlC},
      {"to the trash, SIGTERM",
       {"--trash", "QWK"},
       "Enter moves the tagged packets to the trash",
       End::kSigterm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    PtySession session(LaunchIn(dir, c.args));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(LaunchToList(session)) << screen.dump();
    switch (c.end) {
      case End::kEnterAtTheList:
        session.press(VTERM_KEY_ENTER);
        ExpectFarewellAndNormalEnd(session);
        break;
      case End::kCtrlC:
        session.send("\x03");
        ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
        break;
      case End::kSigterm:
        session.signal(SIGTERM);
        ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
        break;
    }
    ExpectTitleThroughTheRun(
        session, "mopkit: " + c.words + std::string(kFastClock) + " · " + dir.path().string());
    EXPECT_TRUE(LeftTerminalAsFound(session));
    EXPECT_TRUE(dir.holds("KEEP.QWK"));
  }
}

TEST(WindowTitle, ADirectoryNamedInUtf8IsSentWhole) {
  // U+011C is C4 9C: its second byte alone would be C1's string terminator.
  PacketDir dir;
  const std::filesystem::path named = dir.path() / "\u011ceorge";
  std::filesystem::create_directory(named);
  Launch launch;
  launch.args = {"QWK"};
  launch.working_dir = named;
  PtySession session(launch);
  ASSERT_TRUE(WaitForBanner(session)) << session.screen().dump();
  session.send("\x03");
  ASSERT_TRUE(session.wait_for_exit()) << session.screen().dump();
  ExpectTitleThroughTheRun(session, "mopkit: Enter deletes the tagged packets for good" +
                                        std::string(kFastClock) + " · " + named.string());
  EXPECT_TRUE(WroteNoStrayControl(session));
}

TEST(WindowTitle, NoneWhereTheTerminalKeepsNoTitleStack) {
  struct Case {
    const char* name;
    std::string term;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  const Case cases[] = {
      {"Linux console", "linux", {}},
      {"VT100", "vt100", {}},
      {"xterm under tmux", "xterm-256color", {{"TMUX", "/tmp/tmux-0/default,4242,0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    Launch launch = LaunchIn(dir, {"QWK"});
    launch.term = c.term;
    launch.environment = c.environment;
    PtySession session(launch);
    ASSERT_TRUE(WaitForBanner(session)) << session.screen().dump();
    session.send("\x03");
    ASSERT_TRUE(session.wait_for_exit()) << session.screen().dump();
    EXPECT_TRUE(TitleSequences(session.output()).empty()) << Escaped(session.output());
  }
}

}  // namespace
}  // namespace mopkit::e2e
