#pragma once

#include <filesystem>
#include <string_view>

#include "tests/support/pty_session.h"

namespace mopkit::e2e {

// The tour's menu: a titled list framed from column 20 to 57, its title on
// row 7 and line i on row 8 + i, the bar from column 21 to 56.
inline constexpr std::string_view kMenuTitle = "A tour of the toolkit";
inline constexpr int kMenuTitleRow = 7;
inline constexpr int kMenuTitleColumn = 28;
inline constexpr int kMenuBarColumn = 21;
inline constexpr std::string_view kMenuHelp =
    "Up and Down choose, Enter shows it, Esc ends the tour.";
inline constexpr std::string_view kBackToMenu = "Press any key for the menu.";

// The menu's lines.
enum TourEntry {
  kLineEditor = 1,
  kCheckBoxes = 2,
  kTextViewer = 3,
  kScrollingMessage = 4,
  kSaveAndRestore = 5,
};

// The viewer's frame: from row 2, column 2, 19 rows of 72 columns of text
// from column 3, the position marker on column 76.
inline constexpr int kViewTop = 2;
inline constexpr int kViewTextColumn = 3;
inline constexpr int kViewMarkerColumn = 76;

// The scrolling message, centred on column 40 of row 12.
inline constexpr std::string_view kMarqueeText =
    " Offline mail, read at your own pace, wherever you are ...  ";
inline constexpr int kMarqueeRow = 12;
inline constexpr int kMarqueeColumn = 10;

// mopkit --tour started in the directory.
Launch TourIn(const std::filesystem::path& dir);

bool MenuBarOn(const TerminalScreen& screen, int entry);

// Waits for the menu with its bar on the first line, and the output at rest.
bool WaitForMenu(PtySession& session);

// Moves the bar from the first line to the entry and opens it.
void Choose(PtySession& session, TourEntry entry);

// Waits for an entry's page, its name centred under the title bar, and the
// output at rest (which the scrolling message's page never is).
bool WaitForPage(PtySession& session, std::string_view name);

// Waits for the last line of an entry's page, and the output at rest.
bool WaitForBackToMenu(PtySession& session);

// Where in its turning the message stands: the number of characters moved
// from its front to its back, or -1 when the row shows no turn of it.
int MarqueeTurn(const TerminalScreen& screen);

}  // namespace mopkit::e2e
