/*
 * Starts the toolkit's tour and steers it through a PtySession, judging where it stands by text
 * and colours on the emulated screen. WaitForMenu() belongs before Choose(), which counts its key
 * presses from the first line. The waits let the output settle before they report success, so that
 * the next key meets a finished screen.
 */
#include "tests/support/tour_screens.h"

#include <string>

#include "platform/core/pc_colours.h"
#include "tests/support/terminal_screen.h"

namespace mopkit::e2e {

namespace {

// kBackToMenu has 27 characters, so it starts in column 40 - 13 = 27.
int Centred(std::string_view text) { return 40 - CodePoints(text) / 2; }

}  // namespace

Launch TourIn(const std::filesystem::path& dir) {
  Launch launch;
  launch.args = {"--tour"};
  launch.working_dir = dir;
  return launch;
}

bool MenuBarOn(const TerminalScreen& screen, int entry) {
  return screen.cell(8 + entry, kMenuBarColumn + 4).background == kGrey;
}

bool WaitForMenu(PtySession& session) {
  const TerminalScreen& screen = session.screen();
  const bool shown = session.wait_until([&] {
    return screen.text(kMenuTitleRow, kMenuTitleColumn, CodePoints(kMenuTitle)) == kMenuTitle &&
           MenuBarOn(screen, 1);
  });
  if (shown) session.settle();
  return shown;
}

void Choose(PtySession& session, TourEntry entry) {
  // kTextViewer is 3, so Down is pressed twice.
  for (int line = 1; line < entry; ++line) session.press(VTERM_KEY_DOWN);
  session.press(VTERM_KEY_ENTER);
}

bool WaitForPage(PtySession& session, std::string_view name) {
  if (!session.wait_for_text(3, Centred(name), name)) return false;
  session.settle();
  return true;
}

bool WaitForBackToMenu(PtySession& session) {
  if (!session.wait_for_text(24, Centred(kBackToMenu), kBackToMenu)) return false;
  session.settle();
  return true;
}

int MarqueeTurn(const TerminalScreen& screen) {
  const std::string text(kMarqueeText);
  const std::string shown = screen.text(kMarqueeRow, kMarqueeColumn, CodePoints(text));
  for (size_t turn = 0; turn < text.size(); ++turn) {
    // Turn 2 of "abcd" would read "cdab".
    if (shown == text.substr(turn) + text.substr(0, turn)) return static_cast<int>(turn);
  }
  return -1;
}

}  // namespace mopkit::e2e
