// The whole cleanup run on the real binary: packet kind, list, tagging and
// deleting real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

// The marker shows where the cursor stands in the whole list: down on the first item, up on the
// last, both ways in between, and the bullet when there is only one item.
constexpr char32_t kDownArrow = U'↓';
constexpr char32_t kUpArrow = U'↑';
constexpr char32_t kUpDownArrow = U'↕';
constexpr char32_t kInverseBullet = U'◘';

// Two packets and their list lines: name, size, date and time.
const PacketFile kFirst{.name = "FIRST.QWK", .size = 1234, .modified = {2023, 3, 7, 9, 5, 8}};
const PacketFile kSecond{
    .name = "SECOND.QWK", .size = 56789, .modified = {2024, 11, 30, 23, 59, 58}};
// Written out by hand so that the formatting is checked against fixed text: the size is
// right-aligned in seven columns, the date is month first, and 23:59:58 becomes 11:59:58pm.
constexpr std::string_view kFirstLine = "FIRST.QWK        1234   3-07-2023   9:05:08am";
constexpr std::string_view kSecondLine = "SECOND.QWK      56789  11-30-2024  11:59:58pm";

// Each list row (window row 1 on screen row 9) shows its strip, in
// black on grey under the bar, bright white on black otherwise.
void ExpectListRows(const TerminalScreen& screen, const std::vector<std::string>& strips,
                    int bar_row) {
  // Strips are given from the top of the window, while bar_row counts from 1. Rows beyond the last
  // strip are not looked at.
  for (size_t i = 0; i < strips.size(); ++i) {
    const int row = kListTop + 1 + static_cast<int>(i);
    const bool under_bar = row == kListTop + bar_row;
    EXPECT_TRUE(ShowsText(screen, row, kStripColumn, strips[i], under_bar ? kBlack : kBrightWhite,
                          under_bar ? kGrey : kBlack));
  }
}

void ExpectMarker(const TerminalScreen& screen, int window_row, char32_t glyph) {
  // The marker has its own column and need not be on the bar's row: in a list longer than the
  // window the two part.
  const Cell cell = screen.cell(kListTop + window_row, kMarkerColumn);
  EXPECT_EQ(cell.ch, glyph) << "marker on window row " << window_row << "\n" << screen.dump();
  EXPECT_EQ(cell.foreground, kGrey);
}

// The last instruction line and the framed list of kFirst and kSecond, the
// bar on the first.
void ExpectListOfTheTwoPackets(const TerminalScreen& screen) {
  EXPECT_TRUE(
      ShowsText(screen, 6, 21, "Press ENTER when all items are tagged.", kBrightWhite, kBlack));
  EXPECT_TRUE(ShowsText(screen, kListTop, 15, "╔══" + std::string(kListTitle), kGrey, kBlack));
  ExpectListRows(screen, {ListStrip(kFirstLine), ListStrip(kSecondLine)}, 1);
  ExpectMarker(screen, 1, kDownArrow);
  // Two items take window rows 1 and 2, so the frame must close on row 3; a lower corner would
  // mean the window was not shrunk to the list.
  EXPECT_TRUE(ShowsText(screen, kListTop + 3, 15, "╚", kGrey, kBlack));
}

// Blanks around the kind are the DOS program's to read (see its unit tests):
// the launcher passes only a kind word itself.
TEST(PacketKind, FromTheCommandLineInAnyCase) {
  struct Case {
    const char* name;
    const char* tail;
    const char* kind;
    const char* listed;
  };
  const Case cases[] = {
      {"mixed case", "qWk", "QWK", "ONE.QWK"},
      {"lower case", "rep", "REP", "TWO.REP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One packet of each kind is present, so reading the argument wrongly would list the other
    // file.
    PacketDir dir;
    dir.add({.name = "ONE.QWK", .size = 512, .modified = {2023, 3, 7, 9, 5, 8}});
    dir.add({.name = "TWO.REP", .size = 512, .modified = {2023, 3, 7, 9, 5, 8}});
    Launch launch = LaunchIn(dir, {c.tail});
    // The searching screen is looked at once the output has settled: on the
    // fast clock it lasts a tenth of a second, less than settling takes.
    launch.fast_clock = false;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

    // No prompt: the searching screen follows the banner by itself.
    const std::string searching = SearchingLine(dir, c.kind);
    const Reached reached = WaitForScreen(session, 11, CentredColumn(searching), searching);
    ASSERT_EQ(reached, Reached::kScreen) << screen.dump();
    // The frame grows alike on both sides to hold the line with a blank
    // column beside it.
    const int left = std::min(15, CentredColumn(searching) - 2);
    EXPECT_TRUE(HasDoubleFrame(screen, 10, left, 12, 81 - left)) << screen.dump();
    EXPECT_TRUE(IsBlank(screen, 11, left + 1, CentredColumn(searching) - 1, kBlack));

    // One packet of the kind: a one-row list with the inverse bullet.
    ASSERT_TRUE(session.wait_for_text(kListTop, 18, kListTitle)) << screen.dump();
    // The title can arrive before the rows below it, so the output has to settle before the rows
    // are compared.
    session.settle();
    // Pads the name to 12 columns; the literal then brings the two-blank gap and the size
    // right-aligned in seven.
    const std::string line = std::string(c.listed) +
                             std::string(12 - std::string(c.listed).size(), ' ') +
                             "      512   3-07-2023   9:05:08am";
    ExpectListRows(screen, {ListStrip(line)}, 1);
    ExpectMarker(screen, 1, kInverseBullet);
    EXPECT_TRUE(ShowsText(screen, kListTop + 2, 15, "╚", kGrey, kBlack));

    // Enter with nothing tagged must end the run normally and delete nothing, so both files are
    // still there.
    session.press(VTERM_KEY_ENTER);
    ExpectFarewellAndNormalEnd(session);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ONE.QWK", "TWO.REP"}));
  }
}

TEST(PacketKind, PromptedWhenTheCommandLineNamesNoKind) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // Other words are refused before the program runs (the launcher's tests).
  const Case cases[] = {
      {"no argument", {}},
      {"the options' end alone", {"--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "ONE.QWK"});
    dir.add({.name = "TWO.REP"});
    PtySession session(LaunchIn(dir, c.args));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

    const Reached reached = WaitForScreen(session, 10, 30, kPrompt);
    ASSERT_EQ(reached, Reached::kScreen) << screen.dump();
    EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
    EXPECT_TRUE(ShowsText(screen, 10, 30, kPrompt, kBrightWhite, kBlack));
    EXPECT_TRUE(ShowsText(screen, 12, 32, "╔═ .EXT " + Repeat("═", 7) + "╗", kGrey, kBlack));
    EXPECT_TRUE(ShowsText(screen, 14, 32, "╚" + Repeat("═", 14) + "╝", kGrey, kBlack));
    // The bar covers the word with one blank on each side: columns 34-38 for QWK and 41-45 for
    // REP. The two blanks between belong to neither, so the unlit text is checked as a run that
    // includes them.
    EXPECT_TRUE(ShowsText(screen, 13, 34, " QWK ", kBlack, kGrey));
    EXPECT_TRUE(ShowsText(screen, 13, 39, "   REP ", kBrightWhite, kBlack));

    session.press(VTERM_KEY_RIGHT);
    // Column 42 is the R of REP, so its turning grey shows that the bar has arrived. The colours
    // are compared only after that.
    EXPECT_TRUE(session.wait_until([&] { return screen.cell(13, 42).background == kGrey; }))
        << screen.dump();
    EXPECT_TRUE(ShowsText(screen, 13, 34, " QWK   ", kBrightWhite, kBlack));
    EXPECT_TRUE(ShowsText(screen, 13, 41, " REP ", kBlack, kGrey));

    session.press(VTERM_KEY_ENTER);
    const std::string searching = SearchingLine(dir, "REP");
    EXPECT_TRUE(session.wait_for_text(11, CentredColumn(searching), searching)) << screen.dump();
    // Seeing the REP packet listed proves that the choice reached the search and not only the
    // prompt.
    EXPECT_TRUE(session.wait_for_text(kListTop + 1, kStripColumn + 1, "TWO.REP ")) << screen.dump();
  }
}

TEST(Cleanup, NothingFoundLeavesTheNoticeOnTheScreen) {
  PacketDir dir;
  // A packet of the other kind makes sure that the search filters by extension and does not merely
  // find an empty directory.
  dir.add({.name = "OTHER.REP"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

  const std::string notice = "No .QWK files were found.";
  const Reached reached = WaitForScreen(session, 10, 28, notice);
  ASSERT_EQ(reached, Reached::kScreen) << screen.dump();

  // No key is sent: the notice must not wait for one. Finding nothing is no error, so the status
  // is 0.
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  EXPECT_TRUE(ShowsText(screen, 9, 15, "╔══[ Notice ]", kGrey, kBlack));
  EXPECT_TRUE(ShowsText(screen, 9, 65, "╗", kGrey, kBlack));
  EXPECT_TRUE(ShowsText(screen, 10, 28, notice, kBrightWhite, kBlack));
  // The frame is 1 + 49 + 1 = 51 columns wide and so ends in column 65, where the top right corner
  // was checked.
  EXPECT_TRUE(ShowsText(screen, 11, 15, "╚" + Repeat("═", 49) + "╝", kGrey, kBlack));
  // The shell's prompt comes on the row below the notice's frame.
  EXPECT_EQ(screen.cursor(), (CursorPosition{12, 1}));
  EXPECT_GE(screen.bells(), 1);
  // Only meaningful after the exit above, when the program has had its chance to put the terminal
  // back.
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
  EXPECT_TRUE(dir.holds("OTHER.REP"));
}

TEST(Cleanup, OnlyTheTaggedSecondOfTwoPacketsIsDeleted) {
  PacketDir dir;
  dir.add(kFirst);
  dir.add(kSecond);
  // Not a packet of the asked kind, so it must survive the run.
  dir.add({.name = "NOTES.TXT"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 4, 17, "Use:  Up, Dn, Home, End, PgUp, PgDn to locate.",
                        kBrightWhite, kBlack));
  EXPECT_TRUE(
      ShowsText(screen, 5, 22, "Use SPACEBAR to tag items to DELETE.", kBrightWhite, kBlack));
  ExpectListOfTheTwoPackets(screen);

  session.press(VTERM_KEY_DOWN);
  // Each key is confirmed on the screen before the next is sent: a Space handled while the bar was
  // still on row 9 would tag the wrong packet.
  ASSERT_TRUE(session.wait_until([&] { return screen.cell(10, 20).background == kGrey; }))
      << screen.dump();
  session.type(" ");
  ASSERT_TRUE(session.wait_until([&] { return screen.cell(10, kStripColumn).ch == U'>'; }))
      << screen.dump();
  session.settle();
  // The tag mark replaces the strip's leading blank on the second row only; the first must still
  // be untagged.
  ExpectListRows(screen, {ListStrip(kFirstLine), ListStrip(kSecondLine, true)}, 2);
  ExpectMarker(screen, 2, kUpArrow);

  session.press(VTERM_KEY_ENTER);
  const std::string deleting = DeletingLine(dir, "SECOND.QWK");
  // The line is waited for as soon as Enter is sent, because the screens that follow replace it.
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 11, 16, "╔" + Repeat("═", 48) + "╗", kGrey, kBlack));
  ExpectFarewellAndNormalEnd(session);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"FIRST.QWK", "NOTES.TXT"}));
}

TEST(Cleanup, ReadOnlyPacketIsReportedAndKeptWhileTheNextGoes) {
  PacketDir dir;
  dir.add({.name = "LOCKED.QWK", .read_only = true});
  dir.add({.name = "OPEN.QWK"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  // Pins the locked packet to the first row, so that tagging the first two is known to cover both
  // it and the one that can be deleted.
  ASSERT_TRUE(session.wait_for_text(kListTop + 1, kStripColumn + 1, "LOCKED.QWK")) << screen.dump();
  ASSERT_TRUE(TagTheFirstTwo(session)) << screen.dump();
  EXPECT_EQ(screen.cell(9, kStripColumn).ch, U'>');
  // Counted before Enter, so that bells rung earlier, while tagging for instance, cannot pass for
  // the one that goes with the refusal.
  const int bells_before = screen.bells();

  session.press(VTERM_KEY_ENTER);
  const std::string refused = CantFindLine(dir, "LOCKED.QWK");
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(refused), refused)) << screen.dump();
  // The next packet's message must follow on the same row: a refusal may not stop the rest of the
  // tagged files.
  const std::string deleting = DeletingLine(dir, "OPEN.QWK");
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  EXPECT_GT(screen.bells(), bells_before);
  // The kept packet makes the status 1, as rm's would be, and the record says why.
  ExpectFarewellAndNormalEnd(session, 1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"LOCKED.QWK"}));
  bool kept_line = false;
  // The record's row depends on where the output ended, so all rows are searched. The three pieces
  // must stand on the same row, and one match is enough.
  for (int row = 1; row <= screen.rows(); ++row) {
    const std::string text = screen.row_text(row);
    kept_line |= text.starts_with("mopkit: kept ") &&
                 text.find("LOCKED.QWK") != std::string::npos &&
                 text.find("read-only") != std::string::npos;
  }
  EXPECT_TRUE(kept_line) << screen.dump();
}

TEST(Cleanup, LowerCaseHostNamesAreListedAndDeleted) {
  PacketDir dir;
  dir.add({.name = "alpha.qwk", .size = 7});
  dir.add({.name = "beta.qwk", .size = 8});
  dir.add({.name = "gamma.rep"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  // Names are shown in upper case as DOS has them, although the files on the host are in lower
  // case; the bar is on the first.
  EXPECT_TRUE(ShowsText(screen, 9, kStripColumn + 1, "ALPHA.QWK           7", kBlack, kGrey));
  EXPECT_TRUE(
      ShowsText(screen, 10, kStripColumn + 1, "BETA.QWK            8", kBrightWhite, kBlack));
  ASSERT_TRUE(TagTheFirstTwo(session)) << screen.dump();

  session.press(VTERM_KEY_ENTER);
  // Both messages use row 12, so they are awaited in list order; the second overwrites the first.
  for (const char* name : {"ALPHA.QWK", "BETA.QWK"}) {
    const std::string deleting = DeletingLine(dir, name);
    EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  }
  ExpectFarewellAndNormalEnd(session);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"gamma.rep"}));
}

TEST(Cleanup, LongListPagesDownAndEnds) {
  PacketDir dir;
  std::vector<std::string> items;
  for (int i = 1; i <= 25; ++i) {
    // The leading zero makes the order by name match the order by number; without it P10 would
    // sort before P2.
    const std::string name = (i < 10 ? "P0" : "P") + std::to_string(i) + ".QWK";
    dir.add({.name = name, .size = static_cast<uintmax_t>(100 * i)});
    const std::string size = std::to_string(100 * i);
    // Builds the same columns as a real line: P03.QWK gets five blanks, then the gap of two, then
    // 300 behind four blanks. The date and time are those a PacketFile has when none is given.
    items.push_back(ListStrip(name + std::string(12 - name.size(), ' ') + "  " +
                              std::string(7 - size.size(), ' ') + size +
                              "   1-15-2024  10:30:00am"));
  }
  // Gives the ten strips from item first, counted from 1: window(16) is items 16 to 25. A larger
  // first would run past the end of the 25.
  const auto window = [&items](int first) {
    return std::vector<std::string>(items.begin() + first - 1, items.begin() + first + 9);
  };
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  ExpectListRows(screen, window(1), 1);
  ExpectMarker(screen, 1, kDownArrow);
  EXPECT_TRUE(ShowsText(screen, 19, 15, "╚", kGrey, kBlack));

  // A page down keeps the bar on its window row: items 11-20, cursor on 11.
  session.press(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(session.wait_for_text(9, kStripColumn + 1, "P11.QWK")) << screen.dump();
  session.settle();
  ExpectListRows(screen, window(11), 1);
  // The bar is on window row 1 but the marker on row 4: item 11 of 25 lies a little under halfway
  // down the list. The marker's old place on row 1 must be blank again.
  ExpectMarker(screen, 4, kUpDownArrow);
  EXPECT_EQ(screen.cell(kListTop + 1, kMarkerColumn).ch, U' ');

  session.press(VTERM_KEY_END);
  ASSERT_TRUE(session.wait_for_text(9, kStripColumn + 1, "P16.QWK")) << screen.dump();
  session.settle();
  // End shows the last full window, items 16 to 25, with the bar on its tenth row, which is screen
  // row 18.
  ExpectListRows(screen, window(16), 10);
  ExpectMarker(screen, 10, kUpArrow);

  session.type(" ");
  ASSERT_TRUE(session.wait_until([&] { return screen.cell(18, kStripColumn).ch == U'>'; }))
      << screen.dump();
  session.press(VTERM_KEY_ENTER);
  const std::string deleting = DeletingLine(dir, "P25.QWK");
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  ExpectFarewellAndNormalEnd(session);
  // Only the tagged item goes, although the list was paged past many others on the way to it.
  EXPECT_EQ(dir.names().size(), 24u);
  EXPECT_FALSE(dir.holds("P25.QWK"));
}

TEST(Cleanup, ResizingTheWindowWhileTheListWaitsRedrawsIt) {
  PacketDir dir;
  dir.add(kFirst);
  dir.add(kSecond);
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();

  // Goes through smaller, degenerate and larger windows; 0 by 0 is what a terminal reports when
  // its size is unknown. The last must be 25 by 80, as the checks after the loop expect positions
  // on that screen.
  for (const auto& [rows, columns] : {std::pair{20, 60}, std::pair{1, 1}, std::pair{0, 0},
                                      std::pair{30, 100}, std::pair{25, 80}}) {
    session.resize(rows, columns);
    // Lets the program react to one size before the next comes, since pending window-change
    // signals merge into one.
    session.settle();
    ASSERT_TRUE(session.running()) << "ended at " << rows << " by " << columns;
  }
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  ExpectListOfTheTwoPackets(screen);

  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"FIRST.QWK", "SECOND.QWK"}));
}

}  // namespace
}  // namespace mopkit::e2e
