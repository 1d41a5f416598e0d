#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/packet_dir.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {

// The program's own screen texts.
inline constexpr std::string_view kTitle = " MOPKIT 1.0 ";
inline constexpr std::string_view kPresents = "Tallowfen presents.....";
inline constexpr std::string_view kManager = "MOPKIT - A mail packet and reply manager";
inline constexpr std::string_view kReaders = "For Lumenview, Corvo and other QWK mail readers.";
inline constexpr std::string_view kThanks = "Thanks for using MOPKIT from Tallowfen!";
inline constexpr std::string_view kPrompt = "What file extension?";
inline constexpr std::string_view kListTitle = "[FileName  -   Size   -   Date   -   Time]";

// The list's geometry: frame from column 15 to 65 with its top on row 8,
// the item strip (tag mark, 45 columns of text, closing mark) from 16 to 62,
// the divider on 63 and the position marker on 64.
inline constexpr int kListTop = 8;
inline constexpr int kStripColumn = 16;
inline constexpr int kMarkerColumn = 64;

// The strip of a list row: the tag marks around the item, padded to 45.
std::string ListStrip(std::string_view item, bool tagged = false);

// "Searching for C:\...\*.QWK.  Please wait..." and the other messages.
std::string SearchingLine(const PacketDir& dir, std::string_view kind);
std::string DeletingLine(const PacketDir& dir, std::string_view dos_name);
std::string CantFindLine(const PacketDir& dir, std::string_view dos_name);

// The program started in the directory with these arguments.
Launch LaunchIn(const PacketDir& dir, std::vector<std::string> args);

// Waits for the banner to be drawn in full.
bool WaitForBanner(PtySession& session);

enum class Reached { kScreen, kFarewellInstead, kTimedOut };

// Waits for a screen of the run after the banner; a run that goes to the
// farewell instead ends the wait at once.
Reached WaitForScreen(PtySession& session, int row, int column, std::string_view text);

// Follows the session's launch through the banner to the list of packets,
// the opening of every run that tags: false when the run went elsewhere or
// timed out (the screen shows where it stands).
bool LaunchToList(PtySession& session);

// Waits for the list with `name` on its first row, tags that packet and
// presses Enter: false when the list or the tag's mark does not come (the
// screen shows where it stands).
bool TagTheFirstAndEnter(PtySession& session, std::string_view name);

// Tags the list's first two packets as a user would (a blank, Down, a blank)
// and waits for the second one's mark: false when it does not come.
bool TagTheFirstTwo(PtySession& session);

}  // namespace mopkit::e2e
