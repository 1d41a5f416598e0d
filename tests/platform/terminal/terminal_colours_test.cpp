/*
 * Checks the choice of colour mode and how PC attributes look once a terminal has carried out the
 * bytes sent for them. The rendering cases don't compare escape codes but feed them to an emulator
 * and read a cell back, so other codes with the same effect would pass; a change from one
 * rendition to another is held to its length as well. An attribute becomes a CellStyle through
 * StyleFor, and SgrFor or SgrChange turns that into bytes.
 */
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/terminal/cell_display.h"
#include "tests/support/terminal_screen.h"

namespace mopkit {
namespace {

using test_support::RawCell;
using test_support::TerminalScreen;

// One cell drawn by the display and read back from a terminal emulator; the
// cell after it is grey on black, so a rendition left on shows there.
struct Drawn {
  RawCell cell;
  RawCell next;
};

// Goes through a full display update, not just the colour code, so the two cells show what the
// screen really gets. Display and terminal are new for each call, so nothing from an earlier
// attribute is left on.
Drawn DrawOneCell(ColourMode mode, uint8_t attribute) {
  ScreenImage screen{};
  screen[0] = {'X', attribute};
  Display display(mode, {}, kScreenRows, kScreenColumns);
  TerminalScreen terminal(kScreenRows, kScreenColumns);
  terminal.feed(display.update(screen, {}));
  return {terminal.raw_cell(1, 1), terminal.raw_cell(1, 2)};
}

TEST(TerminalColours, AttributesAsTheTerminalShowsThem) {
  // Palette indices are ANSI's: 1 red, 4 blue, 3 yellow, 6 cyan; -1 the terminal's own.
  struct Case {
    const char* name;
    ColourMode mode;
    uint8_t attribute;
    RawCell shown;
  };
  // Bits 0 to 2 of an attribute are the foreground, bit 3 its intensity, bits 4 to 6 the
  // background. The PC has red and blue the other way round from ANSI: 34h is background 3, cyan,
  // shown as 6, and foreground 4, red, shown as 1. Intensity adds 8 with sixteen colours and
  // becomes bold with eight, so 6Eh is 11 on 3 in one and bold 3 on 3 in the other.
  const Case cases[] = {
      {"grey on black", ColourMode::kSixteen, 0x07, {U'X', 7, 0}},
      {"bright white on blue", ColourMode::kSixteen, 0x1F, {U'X', 15, 4}},
      {"blue on black", ColourMode::kSixteen, 0x01, {U'X', 4, 0}},
      {"red on cyan", ColourMode::kSixteen, 0x34, {U'X', 1, 6}},
      {"yellow on brown", ColourMode::kSixteen, 0x6E, {U'X', 11, 3}},
      {"dark grey", ColourMode::kSixteen, 0x08, {U'X', 8, 0}},
      {"highlight bar", ColourMode::kSixteen, 0x70, {U'X', 0, 7}},
      {"blink bit not shown", ColourMode::kSixteen, 0x8F, {U'X', 15, 0}},
      {"8 colours: grey is not bold", ColourMode::kEight, 0x07, {U'X', 7, 0}},
      {"8 colours: bright white as bold", ColourMode::kEight, 0x1F, {U'X', 7, 4, true}},
      {"8 colours: dark grey as bold black", ColourMode::kEight, 0x08, {U'X', 0, 0, true}},
      {"8 colours: yellow as bold brown", ColourMode::kEight, 0x6E, {U'X', 3, 3, true}},
      {"mono: normal", ColourMode::kMonochrome, 0x07, {U'X', -1, -1}},
      {"mono: intense", ColourMode::kMonochrome, 0x0F, {U'X', -1, -1, true}},
      {"mono: underline", ColourMode::kMonochrome, 0x01, {U'X', -1, -1, false, true}},
      {"mono: intense underline", ColourMode::kMonochrome, 0x09, {U'X', -1, -1, true, true}},
      {"mono: inverse", ColourMode::kMonochrome, 0x70, {U'X', -1, -1, false, false, true}},
      {"mono: invisible", ColourMode::kMonochrome, 0x00, {U' ', -1, -1}},
      {"mono: invisible intense", ColourMode::kMonochrome, 0x08, {U' ', -1, -1}},
      {"mono: a colour title", ColourMode::kMonochrome, 0x1F, {U'X', -1, -1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn drawn = DrawOneCell(c.mode, c.attribute);
    EXPECT_EQ(drawn.cell.ch, c.shown.ch);
    EXPECT_EQ(drawn.cell.foreground, c.shown.foreground);
    EXPECT_EQ(drawn.cell.background, c.shown.background);
    EXPECT_EQ(drawn.cell.bold, c.shown.bold);
    EXPECT_EQ(drawn.cell.underline, c.shown.underline);
    EXPECT_EQ(drawn.cell.reverse, c.shown.reverse);
    // A missing reset after the X would carry over to this cell.
    EXPECT_FALSE(drawn.next.bold || drawn.next.underline || drawn.next.reverse);
  }
}

// A glyph written in `to` after the terminal was left in `from`, read back.
RawCell WrittenAfter(const std::string& from, const std::string& change) {
  // A new terminal each time, so only the bytes given decide how the X looks.
  TerminalScreen terminal(1, 2);
  terminal.feed(from + change + "X");
  return terminal.raw_cell(1, 1);
}

TEST(TerminalColours, ARenditionChangeSendsOnlyWhatDiffersOrAResetWhereThatIsShorter) {
  struct Case {
    const char* name;
    ColourMode mode;
    uint8_t from;
    uint8_t to;
    size_t length;  // of the whole sequence
  };
  // Lengths count ESC, the bracket and the m. In eight colours, going from 1Fh to 70h by its
  // differences needs 22;30;47, 11 bytes in all, while the reset 0;30;47 makes 10 and wins.
  const Case cases[] = {
      {"the same colours", ColourMode::kSixteen, 0x07, 0x07, 0},
      {"the blink bit only", ColourMode::kSixteen, 0x1F, 0x9F, 0},
      {"foreground only", ColourMode::kSixteen, 0x07, 0x0F, 5},
      {"background only", ColourMode::kSixteen, 0x1F, 0x4F, 5},
      {"both colours", ColourMode::kSixteen, 0x1F, 0x70, 8},
      {"8 colours: bold on", ColourMode::kEight, 0x07, 0x0F, 4},
      {"8 colours: bold off", ColourMode::kEight, 0x0F, 0x07, 5},
      {"8 colours: bold off and both colours, shorter as a reset", ColourMode::kEight, 0x1F, 0x70,
       10},
      {"mono: intensity on", ColourMode::kMonochrome, 0x07, 0x0F, 4},
      {"mono: intensity off through the reset", ColourMode::kMonochrome, 0x0F, 0x07, 4},
      {"mono: inverse to underline through the reset", ColourMode::kMonochrome, 0x70, 0x01, 6},
      {"mono: underline to intense underline", ColourMode::kMonochrome, 0x01, 0x09, 4},
      {"mono: invisible is the default rendition", ColourMode::kMonochrome, 0x07, 0x00, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellStyle from = StyleFor(c.from, c.mode);
    const CellStyle to = StyleFor(c.to, c.mode);
    const std::string change = SgrChange(from, to, c.mode);
    EXPECT_EQ(change.size(), c.length) << testing::PrintToString(change);
    // The full sequence could be sent at any time, so a change longer than that would gain
    // nothing.
    EXPECT_LE(change.size(), SgrFor(to).size());
    // The rendition is exactly the one that the full sequence sets.
    const RawCell wanted = WrittenAfter("", SgrFor(to));
    const RawCell got = WrittenAfter(SgrFor(from), change);
    EXPECT_EQ(got.foreground, wanted.foreground);
    EXPECT_EQ(got.background, wanted.background);
    EXPECT_EQ(got.bold, wanted.bold);
    EXPECT_EQ(got.underline, wanted.underline);
    EXPECT_EQ(got.reverse, wanted.reverse);
    // A terminal without colours may not know the off codes.
    if (c.mode == ColourMode::kMonochrome) {
      // Matches bold, underline and inverse off as whole parameters only: the bracket or semicolon
      // before and the semicolon or m after keep a longer number from matching.
      EXPECT_FALSE(std::regex_search(change, std::regex("[[;](22|24|27)[;m]")))
          << testing::PrintToString(change);
    }
  }
  // With no known rendition to start from there is nothing to compare, so the full sequence is
  // sent.
  EXPECT_EQ(SgrChange(std::nullopt, StyleFor(0x07, ColourMode::kSixteen), ColourMode::kSixteen),
            SgrFor(StyleFor(0x07, ColourMode::kSixteen)))
      << "an unknown rendition is reset";
}

TEST(TerminalColours, MonochromeWhenTheTerminalHasNoColourOrTheUserSaysSo) {
  struct Case {
    const char* name;
    int colours;
    const char* no_color;
    bool mono_option;
    bool mono;
  };
  // Each row that wants mono has one reason only, the rest being set to keep colour. A count of -1
  // is how terminfo reports a number that the terminal's entry lacks.
  const Case cases[] = {
      {"256 colours", 256, "", false, false},  {"8 colours", 8, "", false, false},
      {"2 colours", 2, "", false, true},       {"no colours capability", -1, "", false, true},
      {"NO_COLOR set", 256, "1", false, true}, {"--mono", 256, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WantsMonochrome(c.colours, c.no_color, c.mono_option), c.mono);
  }
}

TEST(TerminalColours, ModeFollowsTheAdapterAndTheTerminal) {
  EXPECT_EQ(ColourModeFor(VideoAdapter::kColour, 256), ColourMode::kSixteen);
  EXPECT_EQ(ColourModeFor(VideoAdapter::kColour, 16), ColourMode::kSixteen);
  EXPECT_EQ(ColourModeFor(VideoAdapter::kColour, 8), ColourMode::kEight);
  // The adapter comes first: 256 colours don't bring a monochrome one out of mono.
  EXPECT_EQ(ColourModeFor(VideoAdapter::kMonochrome, 256), ColourMode::kMonochrome);
}

}  // namespace
}  // namespace mopkit
