/*
 * Checks the arithmetic of a scrolling list with no screen involved. Move() takes a window and a
 * key and returns the new window, the kind of repaint it needs and whether to alert; MarkerRow(),
 * MarkerGlyph() and PageFirst() work out the position marker and the paging. Tables fix chosen
 * results, and one test tries every key from every window of small lists to check the rules that
 * tie the fields together. The PrintTo overloads stand outside the unnamed namespace because
 * GoogleTest finds them through the namespace of their argument's type.
 */
#include "screen/list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

namespace mopkit {

// Failures name the window, not its bytes.
void PrintTo(const ListWindow& window, std::ostream* out) {
  *out << "{count " << window.count << ", visible " << window.visible << ", item " << window.item
       << ", row " << window.row << ", first " << window.first << "}";
}

void PrintTo(Repaint repaint, std::ostream* out) {
  // The enumerator's value is the index, so the names must stand in the order of the enumerators.
  // A new one needs its name here, as operator[] does not check the range.
  constexpr std::array kNames = {"none", "bar", "scroll up", "scroll down", "all"};
  *out << kNames[static_cast<size_t>(repaint)];
}

void PrintTo(ListKey key, std::ostream* out) {
  // Indexed by value as above, so the order has to follow ListKey.
  constexpr std::array kNames = {"Up", "Down", "Home", "End", "PgUp", "PgDn"};
  *out << kNames[static_cast<size_t>(key)];
}

void PrintTo(const ListMove& move, std::ostream* out) {
  PrintTo(move.window, out);
  *out << ", repaint ";
  PrintTo(move.repaint, out);
  *out << (move.alert ? ", alert" : "");
}

namespace {

// The exhaustive test runs through this list, so a key that is missing here would go untested
// there.
constexpr std::array kKeys = {ListKey::kUp,  ListKey::kDown,   ListKey::kHome,
                              ListKey::kEnd, ListKey::kPageUp, ListKey::kPageDown};

// Items, rows and the first shown item count from 1. The caller must keep item = first + row - 1,
// as in item 18 on row 3 of a window that starts at 16.
ListWindow Window(int count, int visible, int item, int row, int first) {
  return {.count = count, .visible = visible, .item = item, .row = row, .first = first};
}

// Up, Down, Home and End that cannot move ask for no repaint and alert. The page keys ask for a
// full repaint even when the window stays where it is, and the alert alone tells that an end was
// reached.
TEST(ListWindow, Moves) {
  struct Case {
    const char* name;
    ListWindow from;
    ListKey key;
    ListMove to;
  };
  // With 25 items and 10 rows the last window starts at 25 - 10 + 1 = 16. Page down from 11 would
  // start at 21, so it stops at 16 and alerts; the bar keeps row 3, which makes the item 16 + 3 -
  // 1 = 18. Page down in a list of 20 from 1 lands exactly on the last start, 11, and does not
  // alert.
  const Case cases[] = {
      {"down inside the window",
       Window(25, 10, 1, 1, 1),
       ListKey::kDown,
       {Window(25, 10, 2, 2, 1), Repaint::kBar, false}},
      {"down on the bottom row scrolls",
       Window(25, 10, 10, 10, 1),
       ListKey::kDown,
       {Window(25, 10, 11, 10, 2), Repaint::kScrollUp, false}},
      {"down on the last item",
       Window(25, 10, 25, 10, 16),
       ListKey::kDown,
       {Window(25, 10, 25, 10, 16), Repaint::kNone, true}},
      {"up inside the window",
       Window(25, 10, 5, 5, 1),
       ListKey::kUp,
       {Window(25, 10, 4, 4, 1), Repaint::kBar, false}},
      {"up on the top row scrolls",
       Window(25, 10, 11, 1, 11),
       ListKey::kUp,
       {Window(25, 10, 10, 1, 10), Repaint::kScrollDown, false}},
      {"up on the first item",
       Window(25, 10, 1, 1, 1),
       ListKey::kUp,
       {Window(25, 10, 1, 1, 1), Repaint::kNone, true}},
      {"home",
       Window(25, 10, 18, 3, 16),
       ListKey::kHome,
       {Window(25, 10, 1, 1, 1), Repaint::kAll, false}},
      {"home on the first item",
       Window(25, 10, 1, 1, 1),
       ListKey::kHome,
       {Window(25, 10, 1, 1, 1), Repaint::kNone, true}},
      {"end",
       Window(25, 10, 3, 3, 1),
       ListKey::kEnd,
       {Window(25, 10, 25, 10, 16), Repaint::kAll, false}},
      {"end when all items show",
       Window(3, 3, 1, 1, 1),
       ListKey::kEnd,
       {Window(3, 3, 3, 3, 1), Repaint::kAll, false}},
      {"end on the last item",
       Window(25, 10, 25, 10, 16),
       ListKey::kEnd,
       {Window(25, 10, 25, 10, 16), Repaint::kNone, true}},
      {"page down keeps the bar's row",
       Window(25, 10, 3, 3, 1),
       ListKey::kPageDown,
       {Window(25, 10, 13, 3, 11), Repaint::kAll, false}},
      {"page down onto exactly the last page",
       Window(20, 10, 3, 3, 1),
       ListKey::kPageDown,
       {Window(20, 10, 13, 3, 11), Repaint::kAll, false}},
      {"page down past the last page stops there",
       Window(25, 10, 13, 3, 11),
       ListKey::kPageDown,
       {Window(25, 10, 18, 3, 16), Repaint::kAll, true}},
      {"page down on the last page",
       Window(25, 10, 18, 3, 16),
       ListKey::kPageDown,
       {Window(25, 10, 18, 3, 16), Repaint::kAll, true}},
      {"page up keeps the bar's row",
       Window(25, 10, 18, 3, 16),
       ListKey::kPageUp,
       {Window(25, 10, 8, 3, 6), Repaint::kAll, false}},
      {"page up onto exactly the first page",
       Window(25, 10, 13, 3, 11),
       ListKey::kPageUp,
       {Window(25, 10, 3, 3, 1), Repaint::kAll, false}},
      {"page up past the first page stops there",
       Window(25, 10, 8, 3, 6),
       ListKey::kPageUp,
       {Window(25, 10, 3, 3, 1), Repaint::kAll, true}},
      {"page up on the first page",
       Window(25, 10, 3, 3, 1),
       ListKey::kPageUp,
       {Window(25, 10, 3, 3, 1), Repaint::kAll, true}},
      // With one row a page is one item, yet it redraws rather than scrolls.
      {"page down with one row",
       Window(5, 1, 2, 1, 2),
       ListKey::kPageDown,
       {Window(5, 1, 3, 1, 3), Repaint::kAll, false}},
      {"down with one row scrolls",
       Window(5, 1, 2, 1, 2),
       ListKey::kDown,
       {Window(5, 1, 3, 1, 3), Repaint::kScrollUp, false}},
      {"a single item: page down",
       Window(1, 1, 1, 1, 1),
       ListKey::kPageDown,
       {Window(1, 1, 1, 1, 1), Repaint::kAll, true}},
      {"a single item: page up",
       Window(1, 1, 1, 1, 1),
       ListKey::kPageUp,
       {Window(1, 1, 1, 1, 1), Repaint::kAll, true}},
      {"a single item: end",
       Window(1, 1, 1, 1, 1),
       ListKey::kEnd,
       {Window(1, 1, 1, 1, 1), Repaint::kNone, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Move(c.from, c.key), c.to);
  }
}

// Every key from every window of small lists: the window stays consistent, a
// refused move changes nothing, a step or a scroll moves the item by one.
TEST(ListWindow, EveryMoveKeepsTheWindowConsistent) {
  for (int count = 1; count <= 12; ++count) {
    for (int visible = 1; visible <= count; ++visible) {
      // Only valid windows are built: the start goes no further than the last full page, and the
      // item follows from start and row. For 12 items and 10 rows that gives 3 starts with 10 rows
      // each, 30 windows.
      for (int first = 1; first <= count - visible + 1; ++first) {
        for (int row = 1; row <= visible; ++row) {
          const ListWindow from = Window(count, visible, first + row - 1, row, first);
          for (ListKey key : kKeys) {
            const ListMove move = Move(from, key);
            const ListWindow& to = move.window;
            // Names the starting window, the key and the result, since the loops would otherwise
            // leave no sign of which combination failed.
            SCOPED_TRACE(::testing::PrintToString(from) + " " + ::testing::PrintToString(key) +
                         " to " + ::testing::PrintToString(move));
            ASSERT_EQ(to.count, count);
            ASSERT_EQ(to.visible, visible);
            // Holds item, start and row together. A move that changed one of them alone would put
            // the bar on a different item from the one selected.
            ASSERT_EQ(to.item, to.first + to.row - 1);
            ASSERT_GE(to.row, 1);
            ASSERT_LE(to.row, visible);
            ASSERT_GE(to.first, 1);
            ASSERT_LE(to.first, to.last_first());
            switch (move.repaint) {
              case Repaint::kNone:
                ASSERT_TRUE(move.alert);
                ASSERT_EQ(to, from);
                break;
              case Repaint::kBar:
                // Redrawing the bar alone is enough only if the shown items stay the same, so the
                // start may not change and the bar moves to a neighbouring row.
                ASSERT_EQ(to.first, from.first);
                ASSERT_EQ(std::abs(to.item - from.item), 1);
                break;
              case Repaint::kScrollUp:
                // Scrolling up uncovers just the bottom row, so the window moves by one item and
                // the bar must be on that row.
                ASSERT_EQ(to.first, from.first + 1);
                ASSERT_EQ(to.row, visible);
                break;
              case Repaint::kScrollDown:
                // The mirror case: the uncovered row is the top one, and the bar must be there.
                ASSERT_EQ(to.first, from.first - 1);
                ASSERT_EQ(to.row, 1);
                break;
              // A full repaint allows any valid window, including an unchanged one after a refused
              // page key, so the general checks above are enough.
              case Repaint::kAll:
                break;
            }
            const int marker = MarkerRow(to);
            ASSERT_GE(marker, 1);
            ASSERT_LE(marker, visible);
            // The marker's row comes from a rounded division, so it is checked separately that the
            // last item reaches the bottom row in every list size.
            if (to.item == count) {
              ASSERT_EQ(marker, visible);
            }
          }
        }
      }
    }
  }
}

TEST(ListWindow, MarkerRowFollowsTheItemInTheWholeList) {
  struct Case {
    const char* name;
    int count, visible, item;
    int row;
  };
  // The row is the item divided by count / visible, plus 0.5, cut to a whole number and raised to
  // 1 if it is 0. Item 2 of 100 in 10 rows gives 2 / 10 + 0.5 = 0.7, cut to 0 and raised to row 1.
  // Item 25 of 25 gives 10.5, so row 10.
  const Case cases[] = {
      {"a single item", 1, 1, 1, 1},
      {"the first item", 25, 10, 1, 1},
      {"13 / 2.5 + 0.5 = 5.7", 25, 10, 13, 5},
      {"the last item", 25, 10, 25, 10},
      {"never above row 1", 100, 10, 2, 1},
      // 9 / (12 / 10) + 0.5 is just under 8 in single precision, 8 in double;
      // 9 / (18 / 7) + 0.5 is 4 in single precision, just under 4 in double.
      {"single precision: 7, not 8", 12, 10, 9, 7},
      {"single precision: 4, not 3", 18, 7, 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker depends on the item only, not on where the window stands.
    for (int first = std::max(1, c.item - c.visible + 1);
         first <= std::min(c.item, c.count - c.visible + 1); ++first) {
      // The row is worked out from the start so that the item stays the same while the window
      // slides. Item 13 of 25 in 10 rows is tried with starts 4 to 13, on rows 10 down to 1.
      EXPECT_EQ(MarkerRow(Window(c.count, c.visible, c.item, c.item - first + 1, first)), c.row);
    }
  }
}

TEST(ListWindow, MarkerGlyphTellsFirstLastOrBetween) {
  struct Case {
    const char* name;
    int count, position, last;
    char glyph;
  };
  // A count of 1 decides first and gives 8. After that position 1 wins over the last position, as
  // the final case shows, where both are 1 and the glyph is 25. The last position is passed
  // separately and may be smaller than the count.
  const Case cases[] = {
      {"a lone entry", 1, 1, 1, 8},
      {"first of several", 25, 1, 25, 25},
      {"between", 25, 13, 25, 18},
      {"last of several", 25, 25, 25, 24},
      {"last of two", 2, 2, 2, 24},
      {"first of two", 2, 1, 2, 25},
      {"first and last of several", 3, 1, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as a number, because several of these glyphs are control characters that would be
    // hard to read in a failure message.
    EXPECT_EQ(static_cast<int>(MarkerGlyph(c.count, c.position, c.last)), c.glyph);
  }
}

TEST(ListWindow, PageFirstStopsAtEitherEnd) {
  struct Case {
    const char* name;
    int first, step, last_first;
    PageStop stop;
  };
  // The step carries the direction in its sign. Reaching an end exactly is not a stop: 6 + 10 = 16
  // is allowed, while 11 + 10 = 21 is pulled back to 16 and reported. Going up, 5 - 10 = -5
  // becomes 1 and is reported as well.
  const Case cases[] = {
      {"down a page", 1, 10, 16, {11, false}},
      {"down onto the last first", 6, 10, 16, {16, false}},
      {"down past the last first", 11, 10, 16, {16, true}},
      {"down from the last first", 16, 10, 16, {16, true}},
      {"up a page", 16, -10, 16, {6, false}},
      {"up onto the first", 11, -10, 16, {1, false}},
      {"up past the first", 5, -10, 16, {1, true}},
      {"up from the first", 1, -10, 1, {1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageStop stop = PageFirst(c.first, c.step, c.last_first);
    EXPECT_EQ(stop.first, c.stop.first);
    EXPECT_EQ(stop.stopped, c.stop.stopped);
  }
}

}  // namespace
}  // namespace mopkit
