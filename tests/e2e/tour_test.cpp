// The tour of the screen toolkit (mopkit --tour) on the real binary: each
// entry driven with the keys a user would press, and every way out of it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tour_screens.h"

namespace mopkit::e2e {
namespace {

using test_support::TempDir;

// The lambda reads the cursor afresh each time it is called, so keys may be sent first and the
// wait made after: their effect reaches the screen only once the program has answered.
bool WaitForCursor(PtySession& session, CursorPosition at) {
  return session.wait_until([&] { return session.screen().cursor() == at; });
}

// The whole screen in two grids: the glyphs, and each cell's colours.
struct Picture {
  // One string per row, so index 0 holds row 1.
  std::vector<std::string> text;
  // Two hex digits per cell, foreground first: 7 on 1 gives "71", and a row of 80 columns gives
  // 160 digits.
  std::vector<std::string> colours;
};

Picture PictureOf(const TerminalScreen& screen) {
  constexpr std::string_view kHex = "0123456789abcdef";
  Picture picture;
  for (int row = 1; row <= screen.rows(); ++row) {
    picture.text.push_back(screen.row_text(row));
    std::string colours;
    for (int column = 1; column <= screen.columns(); ++column) {
      const Cell cell = screen.cell(row, column);
      // The mask keeps the index within the sixteen digits. A blank cell's foreground is recorded
      // too, so two pictures that look alike can still differ here.
      colours += kHex[static_cast<size_t>(cell.foreground & 15)];
      colours += kHex[static_cast<size_t>(cell.background & 15)];
    }
    picture.colours.push_back(colours);
  }
  return picture;
}

std::string Numbered(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  }
  return lines;
}

TEST(Tour, LineEditorEditsByWordsInBothModesAndGivesBackTheTextAndItsPlace) {
  TempDir dir("tr");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kLineEditor);
  ASSERT_TRUE(WaitForPage(session, "The line editor")) << screen.dump();

  // Width 30 and a prompt of 10, centred: the prompt at 19, the field from
  // 31 to 60 between the markers; the cursor waits on its first column.
  EXPECT_TRUE(ShowsText(screen, 8, 19, "Your name:", kBrightWhite, kBlue));
  // The markers take columns 30 and 61, just outside the field's thirty columns.
  EXPECT_TRUE(ShowsText(screen, 8, 30, "►" + std::string(30, ' ') + "◄", kBrightWhite, kBlue));
  EXPECT_TRUE(ShowsText(screen, 20, 3, "Ins switches insert and overwrite;", kGrey, kBlack))
      << "the keys are explained while they are in use";
  EXPECT_EQ(screen.cursor(), (CursorPosition{8, 31}));
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE) << "insert mode";

  session.type("one two three");
  // Thirteen characters from column 31 leave the cursor on 44, the column after the last one.
  ASSERT_TRUE(WaitForCursor(session, {8, 44})) << screen.dump();
  session.press(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
  // Ctrl+Left goes to the start of a word. "three" begins eight characters into the text, at 31 +
  // 8 = 39, and "two" four characters in, at 35.
  ASSERT_TRUE(WaitForCursor(session, {8, 39})) << "on \"three\"\n" << screen.dump();
  session.press(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
  ASSERT_TRUE(WaitForCursor(session, {8, 35})) << "on \"two\"\n" << screen.dump();
  session.press(VTERM_KEY_INS);
  ASSERT_TRUE(session.wait_until([&] {
    return screen.cursor_shape() == VTERM_PROP_CURSORSHAPE_BLOCK;
  })) << "overwrite mode";
  // Typed over "tw" from column 35, the two letters leave the "o" and keep "three" where it was.
  // In insert mode the row would read "one TWtwo three".
  session.type("TW");
  ASSERT_TRUE(session.wait_for_text(8, 31, "one TWo three ")) << screen.dump();
  // The cursor stands on the "o" at column 37. The jump passes the rest of the word and the blank
  // after it, so it lands on 39, where "three" starts.
  session.press(VTERM_KEY_RIGHT, VTERM_MOD_CTRL);
  ASSERT_TRUE(WaitForCursor(session, {8, 39})) << "past the blank\n" << screen.dump();
  session.press(VTERM_KEY_INS);
  // Back in insert mode, the four characters push "three" from column 39 to 43 and leave the
  // cursor on its first letter, which is where the deletion that follows begins.
  session.type("big ");
  ASSERT_TRUE(session.wait_for_text(8, 31, "one TWo big three ")) << screen.dump();
  EXPECT_EQ(screen.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // No blank after "three": Ctrl+T deletes to the end.
  session.send("\x14");
  // Six blanks follow "big": the one that was typed and the five that "three" has left.
  ASSERT_TRUE(session.wait_for_text(8, 31, "one TWo big      ")) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  // The column given back is 19, where the centred prompt starts, not 31, where the field does.
  ASSERT_TRUE(session.wait_for_text(10, 3, "text \"one TWo big \", column 19, width 30"))
      << "the typed blank stays\n"
      << screen.dump();
  EXPECT_TRUE(
      ShowsText(screen, 10, 3, "text \"one TWo big \", column 19, width 30", kYellow, kBlack));

  // Width -40 at column 5 without a prompt: the field from 5 to 44 starts
  // with the text and the cursor after it.
  const std::string given = "Edit this text, then press Enter";
  ASSERT_TRUE(session.wait_for_text(16, 5, given)) << screen.dump();
  // The given text has 32 characters, so eight blanks fill the field of 40, and the cursor waits
  // at 5 + 32 = 37.
  EXPECT_TRUE(
      ShowsText(screen, 16, 4, "►" + given + std::string(8, ' ') + "◄", kBrightWhite, kBlue));
  ASSERT_TRUE(WaitForCursor(session, {16, 37})) << screen.dump();
  session.press(VTERM_KEY_HOME);
  // "Edit " goes, five characters in all, and the rest moves left by as many. The five blanks that
  // end the expected text show that nothing of the old ending is left.
  session.send("\x14");  // the word and its blank
  ASSERT_TRUE(session.wait_for_text(16, 5, "this text, then press Enter     ")) << screen.dump();
  // Esc empties the field but does not leave it: the blue stays, the cursor returns to column 5,
  // and the editor goes on to take "done" and Enter.
  session.press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(session.wait_until([&] { return IsBlank(screen, 16, 5, 44, kBlue); }))
      << screen.dump();
  EXPECT_EQ(screen.cursor(), (CursorPosition{16, 5}));
  session.type("done");
  session.press(VTERM_KEY_ENTER);
  // The width comes back as 40, without the minus sign that asked for the cursor after the text.
  ASSERT_TRUE(session.wait_for_text(18, 3, "text \"done\", column 5, width 40")) << screen.dump();

  ASSERT_TRUE(WaitForBackToMenu(session)) << screen.dump();
  session.type(" ");
  EXPECT_TRUE(WaitForMenu(session)) << screen.dump();
}

// Goes through two questions on one page: a check box that takes a letter or a digit, then a
// framed one that takes only Y or N. The first must be answered before the second is drawn.
TEST(Tour, CheckListInLetterModeTakesALowerCaseKey) {
  TempDir dir("tr");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kCheckBoxes);
  ASSERT_TRUE(WaitForPage(session, "The check box and the check list")) << screen.dump();

  EXPECT_TRUE(ShowsText(screen, 7, 26, "Type a letter or a digit [ ]", kBrightWhite, kBlue));
  session.type("7");
  ASSERT_TRUE(session.wait_for_text(9, 3, "mark \"7\", column 26")) << screen.dump();

  // The question's frame from column 20 to 62, its check box on row 18.
  ASSERT_TRUE(session.wait_for_text(14, 36, "A question")) << screen.dump();
  // The title on row 14 can be there before the rows below it are painted, so the picture settles
  // before it is checked.
  session.settle();
  EXPECT_TRUE(
      ShowsText(screen, 16, 23, "You have just typed into a check box.", kBrightWhite, kBlack));
  // The words and the blanks after them take 32 columns from 24, which puts the box at 56, the
  // column that the later checks read.
  EXPECT_TRUE(
      ShowsText(screen, 18, 24, "Was it clear what to do?  (Y/N) [ ]", kBrightWhite, kBlack));
  EXPECT_TRUE(ShowsText(screen, 19, 20, "╚" + Repeat("═", 41) + "╝", kGrey, kBlack));
  // Counted before the wrong key is sent, so that a bell rung earlier cannot satisfy the wait.
  const int bells = screen.bells();
  session.type("x");  // not one of the valid keys
  ASSERT_TRUE(session.wait_until([&] { return screen.bells() > bells; })) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, 18, 56, "[ ]", kBrightWhite, kBlack)) << "the box empties again";

  session.type("n");
  // The lower-case key is matched to N, the second of the two valid keys, and reported as such,
  // while the box keeps the letter as it was typed.
  ASSERT_TRUE(session.wait_for_text(20, 3, "result 2 (N)")) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 20, 3, "result 2 (N)", kYellow, kBlack));
  EXPECT_TRUE(ShowsText(screen, 18, 56, "[n]", kBrightWhite, kBlack));
  EXPECT_TRUE(WaitForBackToMenu(session)) << screen.dump();
}

// Forty lines in a view of nineteen leave room to scroll. The test goes from the top, one line
// down and then to the end, checking at each stop the first and last lines shown and the marker in
// the frame.
TEST(Tour, ViewerScrollsARealFileByHandUntilEsc) {
  TempDir dir("tr");
  // Offered as the file to show because it is there.
  dir.file("README.md", Numbered(40));
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kTextViewer);
  ASSERT_TRUE(WaitForPage(session, "The text viewer")) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 7, 3, "File:", kBrightWhite, kBlue));
  // The file on disk is named README.md, but the field offers the name in capitals, and Enter
  // accepts it as it stands.
  EXPECT_TRUE(ShowsText(screen, 7, 9, "►README.MD ", kBrightWhite, kBlue));
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(11, 5, " Manual ")) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, 11, 5, " Manual ", kBlack, kGrey));
  session.press(VTERM_KEY_ENTER);

  ASSERT_TRUE(session.wait_for_text(kViewTop + 1, kViewTextColumn, "Line 01")) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, kViewTop, 2, "╔══ README.MD ═", kGrey, kBlue));
  EXPECT_TRUE(ShowsText(screen, kViewTop + 19, kViewTextColumn, "Line 19", kBrightWhite, kBlue));
  // The marker tells by its arrow which way there is more to see, and by its row how far down the
  // view is. At the top there is more only below.
  EXPECT_EQ(screen.cell(kViewTop + 1, kViewMarkerColumn).ch, U'↓');

  session.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.wait_for_text(kViewTop + 1, kViewTextColumn, "Line 02")) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, kViewTop + 19, kViewTextColumn, "Line 20", kBrightWhite, kBlue));
  // The marker has moved down a row, so its old place must be the frame's plain background again,
  // or two markers would show.
  EXPECT_TRUE(IsBlank(screen, kViewTop + 1, kViewMarkerColumn, kViewMarkerColumn, kBlue));
  EXPECT_EQ(screen.cell(kViewTop + 2, kViewMarkerColumn).ch, U'↕');

  session.press(VTERM_KEY_END);
  ASSERT_TRUE(session.wait_for_text(kViewTop + 19, kViewTextColumn, "Line 40")) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, kViewTop + 1, kViewTextColumn, "Line 22", kBrightWhite, kBlue));
  EXPECT_EQ(screen.cell(kViewTop + 19, kViewMarkerColumn).ch, U'↑');

  session.press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForBackToMenu(session)) << screen.dump();
  // Row 5 shows the call with its arguments; mode 0 is the "Manual" choice accepted above.
  EXPECT_TRUE(ShowsText(
      screen, 5, 3, "ViewTextFile(name, capacity 500, top 2, left 2, visible 19, width 72, mode 0)",
      kGrey, kBlack));
  EXPECT_TRUE(ShowsText(screen, 6, 3, "name \"README.MD\"", kGrey, kBlack));
  EXPECT_TRUE(ShowsText(screen, 8, 3, "count 40, visible 19", kYellow, kBlack));
  // The result's 20 characters end at column 22, so the rest of the row is checked from 23.
  EXPECT_TRUE(IsBlank(screen, 8, 23, 80, kBlack)) << "nothing more to say";
}

// After the Enter that opens the view no key is sent, so coming back to the line about the menu
// shows that the view closed by itself.
TEST(Tour, ViewerInSecondAutomaticModeClosesByItselfAtTheEnd) {
  TempDir dir("tr");
  dir.file("BRIEF.TXT", "first\nsecond\nthird\n");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kTextViewer);
  ASSERT_TRUE(WaitForPage(session, "The text viewer")) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 7, 9, "►" + std::string(60, ' ') + "◄", kBrightWhite, kBlue))
      << "no README.MD here: the field starts blank";
  session.type("BRIEF.TXT");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(11, 5, " Manual ")) << screen.dump();
  // Two steps to the right of "Manual", which is mode 0, reach mode 2. The wait for the grey
  // background makes sure that the bar has arrived before Enter chooses.
  session.press(VTERM_KEY_RIGHT);
  session.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.wait_until([&] { return screen.cell(11, 26).background == kGrey; }))
      << "Auto-2 highlighted\n"
      << screen.dump();
  // Taken before the view opens: with only three lines it is at its end at once, and a later count
  // could already include the bell.
  const int bells = screen.bells();
  session.press(VTERM_KEY_ENTER);

  // All three lines fit: the view is three rows high and at its end at once.
  ASSERT_TRUE(session.wait_for_text(kViewTop + 3, kViewTextColumn, "third")) << screen.dump();
  // The frame closes right under the third line, so the view has shrunk to fit the text and does
  // not keep nineteen rows.
  EXPECT_TRUE(ShowsText(screen, kViewTop + 4, 2, "╚", kGrey, kBlue));
  ASSERT_TRUE(WaitForBackToMenu(session)) << "no key was pressed\n" << screen.dump();
  EXPECT_GT(screen.bells(), bells) << "the end is announced";
  EXPECT_TRUE(ShowsText(screen, 5, 3, "ViewTextFile(name,", kGrey, kBlack));
  // The call's text is 77 characters long from column 3, so its last seven stand at 73 to 79.
  EXPECT_EQ(screen.text(5, 73, 7), "mode 2)");
  EXPECT_TRUE(ShowsText(screen, 8, 3, "count 3, visible 3", kYellow, kBlack));
  EXPECT_TRUE(IsBlank(screen, 8, 21, 80, kBlack));
}

TEST(Tour, ScrollingMessageEndsOnAKeyThatItTakes) {
  TempDir dir("tr");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kScrollingMessage);
  ASSERT_TRUE(
      session.wait_for_text(3, CentredColumn("The scrolling message"), "The scrolling message"))
      << screen.dump();

  // Sixty characters centred on column 40, turning one to the left a step.
  ASSERT_TRUE(session.wait_until([&] { return MarqueeTurn(screen) >= 0; })) << screen.dump();
  // A turn below zero counts as none, here and in the wait below, so a moment when the message
  // cannot be read is not taken for a step.
  const int first_turn = MarqueeTurn(screen);
  ASSERT_TRUE(session.wait_until([&] {
    const int turn = MarqueeTurn(screen);
    return turn >= 0 && turn != first_turn;
  })) << screen.dump();
  EXPECT_TRUE(IsBlank(screen, kMarqueeRow, 1, kMarqueeColumn - 1, kBlack));
  // The expected text is read from the screen itself, because the turn cannot be known beforehand.
  // What this checks is therefore the colours.
  EXPECT_TRUE(ShowsText(screen, kMarqueeRow, kMarqueeColumn,
                        screen.text(kMarqueeRow, kMarqueeColumn, CodePoints(kMarqueeText)), kYellow,
                        kBlue));
  EXPECT_TRUE(IsBlank(screen, kMarqueeRow, kMarqueeColumn + 60, 80, kBlack));

  session.type("q");
  ASSERT_TRUE(session.wait_for_text(15, 3, "column 40 (0 stands for the middle, 40)"))
      << screen.dump();
  ASSERT_TRUE(WaitForBackToMenu(session)) << screen.dump();
  // Kept to compare after the pause below: the same turn half a second later shows that the
  // message has stopped.
  const int stopped_at = MarqueeTurn(screen);
  EXPECT_GE(stopped_at, 0) << "the message stays as it was";
  // Had the key been left in the buffer, the page would be gone by now.
  session.pump_for(milliseconds(500));
  EXPECT_TRUE(ShowsText(screen, 24, CentredColumn(kBackToMenu), kBackToMenu, kBrightWhite, kBlack))
      << screen.dump();
  EXPECT_EQ(MarqueeTurn(screen), stopped_at) << "the message stopped turning";
  // The first "q" only ended the message; this second one is what leaves the page.
  session.type("q");
  EXPECT_TRUE(WaitForMenu(session)) << screen.dump();
}

TEST(Tour, SaveAndRestoreBringsBackTheMenuExactly) {
  TempDir dir("tr");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  for (int line = 1; line < kSaveAndRestore; ++line) session.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.wait_until([&] { return MenuBarOn(screen, kSaveAndRestore); }))
      << screen.dump();
  session.settle();
  const Picture before = PictureOf(screen);

  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(9, 15, " SaveScreen ")) << screen.dump();
  session.settle();
  EXPECT_TRUE(ShowsText(screen, 11, 17, "The screen's 2,000 cells are saved in a buffer.",
                        kBrightWhite, kRed));
  // Without a change here the comparison below would prove nothing, since a screen never covered
  // would also match.
  EXPECT_NE(PictureOf(screen).text, before.text);

  session.type(" ");
  // The wait looks at the glyphs alone. The colours may come later, so both grids are compared
  // only after the screen has settled.
  ASSERT_TRUE(session.wait_until([&] { return PictureOf(screen).text == before.text; }))
      << screen.dump();
  session.settle();
  const Picture after = PictureOf(screen);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.colours, before.colours);

  // The next key starts the menu again, its bar on the first line.
  session.type(" ");
  EXPECT_TRUE(WaitForMenu(session)) << screen.dump();
}

TEST(Tour, EscInTheMenuEndsWithTheFarewellAndTheTerminalAsFound) {
  TempDir dir("tr");
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 22, CentredColumn(kMenuHelp), kMenuHelp, kBrightWhite, kBlack));

  session.press(VTERM_KEY_ESCAPE);
  ExpectFarewellAndNormalEnd(session);
}

// The two entries differ in what the program is doing when the key comes: one is waiting for
// input, the other is drawing step after step.
TEST(Tour, CtrlCInAnEntryEndsAtOnceWithTheTerminalAsFound) {
  struct Case {
    const char* name;
    TourEntry entry;
    const char* page;
  };
  const Case cases[] = {
      {"waiting in the line editor", kLineEditor, "The line editor"},
      {"while the message turns", kScrollingMessage, "The scrolling message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("tr");
    PtySession session(TourIn(dir.path()));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
    Choose(session, c.entry);
    ASSERT_TRUE(session.wait_for_text(3, CentredColumn(c.page), c.page)) << screen.dump();
    // The title is painted before the entry is in its wait or its turning; the pause lets it get
    // there, so that Ctrl+C meets the state the case names.
    session.pump_for(milliseconds(300));

    session.send("\x03");
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "still running:\n" << screen.dump();
    // By the shell's convention a program ended by a signal reports 128 plus its number, here 128
    // + 2 = 130.
    EXPECT_EQ(status->shell_status(), 128 + SIGINT);
    // The length is counted in characters, not bytes, because the screen is read by columns.
    EXPECT_NE(screen.text(12, CentredColumn(kThanks), CodePoints(kThanks)), kThanks)
        << "went on to the farewell";
    EXPECT_TRUE(LeftTerminalAsFound(session));
    EXPECT_TRUE(WroteNoStrayControl(session));
  }
}

// The terminal window closed while an entry waits for a key or turns its
// message: the program ends as a hang-up ends it, at once.
TEST(Tour, AHangUpInAnEntryEndsAtOnce) {
  for (const TourEntry entry : {kLineEditor, kScrollingMessage}) {
    SCOPED_TRACE(entry);
    TempDir dir("tr");
    PtySession session(TourIn(dir.path()));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
    Choose(session, entry);
    session.pump_for(milliseconds(300));

    session.hang_up();
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "still running after the terminal closed";
    // SIGHUP is 1, so the status is 129. The terminal is gone by now, so the status is all that is
    // checked.
    EXPECT_EQ(status->shell_status(), 128 + SIGHUP);
  }
}

}  // namespace
}  // namespace mopkit::e2e
