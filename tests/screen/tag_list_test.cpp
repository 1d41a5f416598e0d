/*
 * Runs the scrolling, taggable item list on a simulated PC, feeds it keys and checks what it draws
 * and hands back. ListRun keeps the arguments and starts the list through DialogueRun. Some tests
 * give all the keys at once, ending with Enter, and look at the final screen; others wait until
 * the list polls for a key, inspect it mid-run and then press Enter themselves. The cursor and
 * tags are checked after the list has ended, as results of the call.
 */
#include "screen/tag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"
#include "tests/screen/key_lists.h"
#include "tests/support/dialogue_run.h"

namespace mopkit {
namespace {

// NUL and 32, whose last character is a blank.
constexpr std::string_view kAltD = ExtendedKey(ScanAltLetter('d'));

// The list as the cleanup pass places it: frame from row 8, column 15 to
// column 65, the item strip in columns 16-62 (the item text from 17), the
// divider in 63 and the marker in 64.
constexpr int16_t kTop = 8;
constexpr int16_t kLeft = 15;
// The text width alone. A tag mark column on either side makes the strip 47 wide (16 to 62), and
// the two borders, divider and marker bring the frame to 51 columns, 15 to 65.
constexpr int16_t kWidth = 45;
constexpr int kMarkerColumn = 64;

// The list's arguments, which outlive the run's machine.
struct ListArguments {
  int16_t count;
  // In and out: a value above the count comes back lowered to it.
  int16_t visible;
  int16_t style;
  std::vector<std::string> items;
  // Carries the mode in, such as "Y", and comes back as one '0' or '1' per item.
  std::string tags;
  // Comes back as the number of the item under the bar, counted from 1, so -1 can't be mistaken
  // for a result.
  int16_t cursor = -1;
};

// The order of the bases matters. Bases are built in the order listed and destroyed in reverse, so
// the arguments exist before the DialogueRun whose callback refers to them, and go away after it.
struct ListRun : ListArguments, test_support::DialogueRun {
  ListRun(int16_t item_count, int16_t rows, std::string mode = "Y", int16_t box_style = 1)
      : ListArguments{item_count, rows, box_style, test_support::NumberedRows("Item", item_count),
                      std::move(mode)},
        DialogueRun([this] {
          TagList(kTop, kLeft, kBrightWhite, kGrey, kBlack, style, count, visible, kWidth, items,
                  "[Title]", cursor, tags);
        }) {}

  // For example "items 2-11, bar on row 10 at 011, marker 18 on row 4".
  std::string state() const {
    // Column 22 is where the digits of "Item 001" start: the text begins in column 17 and "Item "
    // takes five characters.
    return test_support::WindowState(pc, {"items", kTop, visible, 22, kMarkerColumn, 16});
  }
};

std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

TEST(TagList, FrameDividerTitleAndRows) {
  ListRun list(25, 10);
  TestPc& pc = list.pc;
  list.start();
  // Once the list polls for a key, the first drawing is finished and the screen can be read while
  // the list is still open.
  ASSERT_TRUE(pc.host.wait_for_poll());

  EXPECT_EQ(pc.row_text(8, 15, 65), "\xC9\xCD\xCD[Title]" + Repeat(38, '\xCD') + "\xCB\xCD\xBB");
  EXPECT_EQ(pc.row_text(9, 15, 65), "\xBA Item 001" + Repeat(37, ' ') + " \xBA\x19\xBA");
  EXPECT_EQ(pc.row_text(10, 15, 65), "\xBA Item 002" + Repeat(37, ' ') + " \xBA \xBA");
  EXPECT_EQ(pc.row_text(18, 15, 65), "\xBA Item 010" + Repeat(37, ' ') + " \xBA \xBA");
  EXPECT_EQ(pc.row_text(19, 15, 65), "\xC8" + Repeat(47, '\xCD') + "\xCA\xCD\xBC");

  // The bar covers the whole strip of 47 cells, mark columns included, in 0x70. The borders,
  // divider and marker keep the frame's 0x07, and rows without the bar are 0x0F.
  EXPECT_EQ(pc.row_attrs(9, 15, 65), "\x07" + Repeat(47, 0x70) + "\x07\x07\x07");
  EXPECT_EQ(pc.row_attrs(10, 15, 65), "\x07" + Repeat(47, 0x0F) + "\x07\x07\x07");
  EXPECT_EQ(pc.row_attrs(8, 15, 65), Repeat(51, 0x07));

  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.cursor, 1);
  EXPECT_EQ(list.tags, Repeat(25, '0'));
  EXPECT_EQ(list.visible, 10);
}

// Between the ends the marker is character 18, on row item / (count / visible) + 0.5, cut to a
// whole number: item 11 of 25 in 10 rows gives 11 / 2.5 + 0.5 = 4.9, so row 4. The first item
// shows 25 on row 1, the last shows 24 on the bottom row, and a lone item shows 8. A move that
// can't be made costs one alert. A page down cut short by the end does both: from 11-20 it moves
// to 16-25 and alerts as well.
TEST(TagList, MovesTheBarAndTheWindow) {
  struct Case {
    const char* name;
    int16_t count;
    int16_t visible;
    KeyList keys;
    std::string state;
    int16_t cursor;
    int alerts;
  };
  const Case cases[] = {
      {"start", 25, 10, {}, "items 1-10, bar on row 1 at 001, marker 25 on row 1", 1, 0},
      {"down three", 25, 10, Keys(3, kKeyDown),
       "items 1-10, bar on row 4 at 004, marker 18 on row 2", 4, 0},
      {"down past the bottom row scrolls", 25, 10, Keys(10, kKeyDown),
       "items 2-11, bar on row 10 at 011, marker 18 on row 4", 11, 0},
      {"up past the top row scrolls back", 25, 10, Keys(10, kKeyDown) + Keys(10, kKeyUp),
       "items 1-10, bar on row 1 at 001, marker 25 on row 1", 1, 0},
      {"up on the first item",
       25,
       10,
       {kKeyUp},
       "items 1-10, bar on row 1 at 001, marker 25 on row 1",
       1,
       1},
      {"end", 25, 10, {kKeyEnd}, "items 16-25, bar on row 10 at 025, marker 24 on row 10", 25, 0},
      {"down on the last item",
       25,
       10,
       {kKeyEnd, kKeyDown},
       "items 16-25, bar on row 10 at 025, marker 24 on row 10",
       25,
       1},
      {"end twice",
       25,
       10,
       {kKeyEnd, kKeyEnd},
       "items 16-25, bar on row 10 at 025, marker 24 on row 10",
       25,
       1},
      {"home",
       25,
       10,
       {kKeyEnd, kKeyHome},
       "items 1-10, bar on row 1 at 001, marker 25 on row 1",
       1,
       0},
      {"home on the first item",
       25,
       10,
       {kKeyHome},
       "items 1-10, bar on row 1 at 001, marker 25 on row 1",
       1,
       1},
      // 9 / (12 / 10) + 0.5 is just under 8 in single precision, 8 in double;
      // 9 / (18 / 7) + 0.5 is 4 in single precision, just under 4 in double.
      {"marker row in single precision: 7, not 8", 12, 10, Keys(8, kKeyDown),
       "items 1-10, bar on row 9 at 009, marker 18 on row 7", 9, 0},
      {"marker row in single precision: 4, not 3", 18, 7, Keys(8, kKeyDown),
       "items 3-9, bar on row 7 at 009, marker 18 on row 4", 9, 0},
      {"page down keeps the bar's row", 25, 10, Keys(2, kKeyDown) + std::vector{kKeyPgDn},
       "items 11-20, bar on row 3 at 013, marker 18 on row 5", 13, 0},
      {"page down stops at the last page", 25, 10, Keys(2, kKeyDown) + Keys(2, kKeyPgDn),
       "items 16-25, bar on row 3 at 018, marker 18 on row 7", 18, 1},
      {"page down onto exactly the last page", 20, 10, Keys(2, kKeyDown) + std::vector{kKeyPgDn},
       "items 11-20, bar on row 3 at 013, marker 18 on row 7", 13, 0},
      {"page up stops at the first page", 25, 10,
       Keys(2, kKeyDown) + std::vector{kKeyPgDn, kKeyPgUp, kKeyPgUp},
       "items 1-10, bar on row 3 at 003, marker 18 on row 1", 3, 1},
      {"page down when all items show",
       5,
       5,
       {kKeyDown, kKeyPgDn},
       "items 1-5, bar on row 2 at 002, marker 18 on row 2",
       2,
       1},
      {"end when all items show",
       3,
       10,
       {kKeyEnd},
       "items 1-3, bar on row 3 at 003, marker 24 on row 3",
       3,
       0},
      {"a single item refuses every move",
       1,
       10,
       {kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn},
       "items 1-1, bar on row 1 at 001, marker 8 on row 1",
       1,
       6},
      {"other keys are refused",
       25,
       10,
       {kKeyEsc, "\t", "a", kKeyIns, kKeyDown},
       "items 1-10, bar on row 2 at 002, marker 18 on row 1",
       2,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(c.count, c.visible);
    // Enter ends the list without an alert, so the count checked below belongs to the case's own
    // keys.
    ASSERT_TRUE(list.run(c.keys + std::vector{kKeyEnter}));
    EXPECT_EQ(list.state(), c.state);
    EXPECT_EQ(list.cursor, c.cursor);
    EXPECT_EQ(list.alerts(), c.alerts);
  }
}

// With three rows the frame's bottom border belongs on row 8 + 3 + 1 = 12, and row 13 must be left
// blank. The lowered value also goes back to the caller.
TEST(TagList, VisibleRowsAreLoweredToTheCount) {
  ListRun list(3, 10);
  ASSERT_TRUE(list.run({kKeyEnter}));
  EXPECT_EQ(list.visible, 3);
  EXPECT_EQ(list.pc.char_at(12, 15), 0xC8);  // bottom border right under the third row
  EXPECT_EQ(list.pc.char_at(12, 63), 0xCA);
  EXPECT_EQ(list.pc.row_text(13, 15, 65), Repeat(51, ' '));
}

TEST(TagList, ScrollingOneLineIsOneBiosCall) {
  ListRun list(25, 10);
  TestPc& pc = list.pc;
  // Nine downs put the bar on the window's bottom row without scrolling, so the next Down is the
  // first that has to scroll.
  list.start(Keys(9, kKeyDown));
  ASSERT_TRUE(pc.host.wait_for_poll());
  // Clearing is done while the list waits for a key, so that the records below hold just the work
  // done for that one Down.
  pc.host.clear_records();
  pc.host.press(std::string(kKeyDown));
  ASSERT_TRUE(pc.host.wait_for_poll());
  // INT 10h with 06h in AH scrolls a window up. A second call would mean that part of the update
  // went through the BIOS again. The count is asserted because the lines below index the first
  // record.
  ASSERT_EQ(pc.host.interrupt_calls.size(), 1u);
  EXPECT_EQ(pc.host.interrupt_calls[0].vector, 0x10);
  EXPECT_EQ(HighByte(pc.host.interrupt_calls[0].in.ax), 0x06);
  EXPECT_EQ(list.state(), "items 2-11, bar on row 10 at 011, marker 18 on row 4");
}

// The strip that scrolls ends left of the divider, so the row that comes in
// keeps its piece of the rule.
TEST(TagList, ScrollingLeavesTheDividerWhole) {
  struct Case {
    const char* name;
    KeyList keys;
    std::string state;
  };
  // Nine of the ten keys just move the bar to the edge and the tenth scrolls, so the first case
  // brings in a new bottom row and the second also a new top row.
  const Case cases[] = {
      {"down on the bottom row", Keys(10, kKeyDown),
       "items 2-11, bar on row 10 at 011, marker 18 on row 4"},
      {"up on the top row", Keys(10, kKeyDown) + Keys(10, kKeyUp),
       "items 1-10, bar on row 1 at 001, marker 25 on row 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(25, 10);
    ASSERT_TRUE(list.run(c.keys + std::vector{kKeyEnter}));
    EXPECT_EQ(list.state(), c.state);
    for (int row = 9; row <= 18; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(list.pc.char_at(row, 63), 0xBA);
    }
  }
}

// Both keys toggle the tag and leave the bar where it is. Items 1 and 3 are tagged once; item 4 is
// tagged and untagged, so its marks must be gone from the screen and its digit back to '0', giving
// "10100".
TEST(TagList, SpaceAndAltDTagTheItemUnderTheBar) {
  ListRun list(5, 5);
  TestPc& pc = list.pc;
  list.start({kKeySpace, kKeyDown, kKeyDown, kAltD, kKeyDown, kKeySpace, kKeySpace});
  ASSERT_TRUE(pc.host.wait_for_poll());

  // Item 1 on a plain row, item 3 under the bar, item 4 tagged and untagged.
  EXPECT_EQ(pc.row_text(9, 16, 62), ">Item 001" + Repeat(37, ' ') + "<");
  EXPECT_EQ(pc.attr_at(9, 16), 0x0F);
  EXPECT_EQ(pc.row_text(11, 16, 62), ">Item 003" + Repeat(37, ' ') + "<");
  EXPECT_EQ(pc.row_text(12, 16, 62), " Item 004" + Repeat(38, ' '));
  EXPECT_EQ(pc.row_attrs(12, 16, 62), Repeat(47, 0x70));

  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.tags, "10100");
  EXPECT_EQ(list.cursor, 4);
  EXPECT_EQ(list.alerts(), 0);
}

// The host hears where the bar rests and what is tagged after the first
// drawing and after every key that may change either, refused keys
// included; what the program sees is the same either way.
TEST(TagList, TellsTheHostTheItemUnderTheBarAndTheTags) {
  using Bar = TestHost::ListBarRecord;
  ListRun list(12, 5);
  TestPc& pc = list.pc;
  list.start({kKeySpace, kKeyDown, kKeyPgDn, kAltD, kKeyEnd, kKeyHome, kKeyUp});
  ASSERT_TRUE(pc.host.wait_for_poll());
  // Eight records: one for the first drawing and one for each of the seven keys. Page Down takes
  // the bar from item 2 to 2 + 5 = 7, where Alt+D sets the seventh digit. The last two are equal
  // because Up on item 1 is refused but still reported.
  EXPECT_EQ(pc.host.list_bars, (std::vector<Bar>{{1, "000000000000"},
                                                 {1, "100000000000"},
                                                 {2, "100000000000"},
                                                 {7, "100000000000"},
                                                 {7, "100000100000"},
                                                 {12, "100000100000"},
                                                 {1, "100000100000"},
                                                 {1, "100000100000"}}));
  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.tags, "100000100000");
}

// After twelve downs the window starts at item 4 and the bar is on its tenth row, so the item is 4
// + 10 - 1 = 13. Using the row alone would tag item 10.
TEST(TagList, TaggingAfterAScrollTagsTheItemUnderTheBar) {
  ListRun list(25, 10);
  TestPc& pc = list.pc;
  list.start(Keys(12, kKeyDown) + std::vector{kKeySpace});
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(list.state(), "items 4-13, bar on row 10 at 013, marker 18 on row 5");
  EXPECT_EQ(pc.row_text(18, 16, 62), ">Item 013" + Repeat(37, ' ') + "<");

  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.tags, Repeat(12, '0') + "1" + Repeat(12, '0'));
  EXPECT_EQ(list.cursor, 13);
}

// The mode must be exactly one letter, in either case; "YES" doesn't count. With tagging off,
// Space is refused with an alert, yet the mode is still replaced by a '0' for each item.
TEST(TagList, TaggingIsOnOnlyForAModeOfY) {
  struct Case {
    std::string mode;
    std::string tags;
    int alerts;
  };
  const Case cases[] = {
      {"Y", "100", 0}, {"y", "100", 0}, {"YES", "000", 1}, {"", "000", 1}, {"N", "000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode \"" + c.mode + "\"");
    ListRun list(3, 10, c.mode);
    ASSERT_TRUE(list.run({kKeySpace, kKeyEnter}));
    EXPECT_EQ(list.tags, c.tags);
    EXPECT_EQ(list.alerts(), c.alerts);
  }
}

// The divider joins the frame, so its end pieces depend on both the horizontal and the vertical
// lines of the style: style 2 has a single divider (0xB3) meeting double borders (0xD1 and 0xCF).
// Styles 5 to 8 repeat the dividers of 1 to 4.
TEST(TagList, TheDividerMatchesTheBoxStyle) {
  struct Case {
    int16_t style;
    uint8_t top, line, bottom;
  };
  const Case cases[] = {
      {1, 0xCB, 0xBA, 0xCA}, {2, 0xD1, 0xB3, 0xCF}, {3, 0xD2, 0xBA, 0xD0}, {4, 0xC2, 0xB3, 0xC1},
      {5, 0xCB, 0xBA, 0xCA}, {6, 0xD1, 0xB3, 0xCF}, {7, 0xD2, 0xBA, 0xD0}, {8, 0xC2, 0xB3, 0xC1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ListRun list(2, 2, "Y", c.style);
    ASSERT_TRUE(list.run({kKeyEnter}));
    EXPECT_EQ(list.pc.char_at(8, 63), c.top);
    EXPECT_EQ(list.pc.char_at(9, 63), c.line);
    // Two item rows below the top border on row 8 put the bottom border on 8 + 2 + 1 = 11.
    EXPECT_EQ(list.pc.char_at(11, 63), c.bottom);
  }
}

}  // namespace
}  // namespace mopkit
