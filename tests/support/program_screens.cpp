/*
 * Composes the texts expected on the program's screen and drives a terminal session through its
 * first steps. `LaunchToList` waits for the banner and then the list; the tagging helpers expect
 * the list to be next and confirm a tag by its mark on the screen. The waiting helpers return a
 * failure result instead of throwing.
 */
#include "tests/support/program_screens.h"

#include "tests/support/terminal_screen.h"

namespace mopkit::e2e {

namespace {

// The directory joined with a name; at the root without a second backslash.
std::string Joined(const PacketDir& dir, std::string_view name) {
  std::string path = dir.dos_path();
  if (!path.ends_with('\\')) path += '\\';
  return path + std::string(name);
}

// Twelve columns hold a full 8.3 name with its dot; a shorter name is padded, a longer one cut.
std::string NameCell(std::string_view dos_name) {
  std::string cell(dos_name);
  cell.resize(12, ' ');
  return cell;
}

}  // namespace

std::string ListStrip(std::string_view item, bool tagged) {
  std::string text(item);
  text.resize(45, ' ');
  return (tagged ? ">" : " ") + text + (tagged ? "<" : " ");
}

std::string SearchingLine(const PacketDir& dir, std::string_view kind) {
  return "Searching for " + Joined(dir, "*." + std::string(kind)) + ".  Please wait...";
}

std::string DeletingLine(const PacketDir& dir, std::string_view dos_name) {
  return "Deleting:  " + Joined(dir, NameCell(dos_name));
}

std::string CantFindLine(const PacketDir& dir, std::string_view dos_name) {
  return "CAN'T FIND:  " + Joined(dir, NameCell(dos_name));
}

Launch LaunchIn(const PacketDir& dir, std::vector<std::string> args) {
  Launch launch;
  launch.args = std::move(args);
  launch.working_dir = dir.path();
  return launch;
}

bool WaitForBanner(PtySession& session) {
  if (!session.wait_for_text(12, 16, kReaders)) return false;
  session.settle();
  return true;
}

// `row` and `column` say where `text` must stand. Lengths are in code points, not bytes, since
// each is compared with screen cells. The wanted text is tested before the farewell, and
// `kTimedOut` remains when neither appears.
Reached WaitForScreen(PtySession& session, int row, int column, std::string_view text) {
  const int length = CodePoints(text);
  const int thanks_length = CodePoints(kThanks);
  Reached reached = Reached::kTimedOut;
  session.wait_until([&] {
    if (session.screen().text(row, column, length) == text) {
      reached = Reached::kScreen;
    } else if (session.screen().text(12, 21, thanks_length) == kThanks) {
      reached = Reached::kFarewellInstead;
    }
    return reached != Reached::kTimedOut;
  });
  if (reached == Reached::kScreen) session.settle();
  return reached;
}

bool LaunchToList(PtySession& session) {
  return WaitForBanner(session) &&
         WaitForScreen(session, kListTop, 18, kListTitle) == Reached::kScreen;
}

bool TagTheFirstAndEnter(PtySession& session, std::string_view name) {
  if (WaitForScreen(session, kListTop + 1, kStripColumn + 1, name) != Reached::kScreen)
    return false;
  session.type(" ");
  const TerminalScreen& screen = session.screen();
  // The mark shows that the blank was handled before Enter is sent.
  if (!session.wait_until([&] { return screen.cell(kListTop + 1, kStripColumn).ch == U'>'; })) {
    return false;
  }
  session.press(VTERM_KEY_ENTER);
  return true;
}

bool TagTheFirstTwo(PtySession& session) {
  session.type(" ");
  session.press(VTERM_KEY_DOWN);
  session.type(" ");
  const TerminalScreen& screen = session.screen();
  // The first item is on the row below the frame's top, so the second is at `kListTop + 2`. Only
  // its mark is checked.
  if (!session.wait_until([&] { return screen.cell(kListTop + 2, kStripColumn).ch == U'>'; })) {
    return false;
  }
  session.settle();
  return true;
}

}  // namespace mopkit::e2e
