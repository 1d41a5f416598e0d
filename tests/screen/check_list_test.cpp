/*
 * Runs CheckBox and CheckList on an emulated PC and reads back the text, attributes, cursor, tones
 * and result variables. Except for a list without lines, the call runs on the host's program
 * thread: the test queues keys, starts the thread, waits until the program polls for a key or
 * ends, and then looks at the screen and results. ListRun keeps one such run together with the
 * variables that the list works on. Expected frames are spelled out row by row, and snapshots of
 * the whole memory show what was left alone.
 */
#include "screen/check_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"
#include "tests/screen/key_lists.h"

namespace mopkit {
namespace {

constexpr int16_t kItemColour = kYellow;
constexpr int16_t kFrameColour = kCyan;
constexpr int16_t kBackground = kBlue;
constexpr char kItemAttribute = Attribute(kItemColour, kBackground);
constexpr char kFrameAttribute = Attribute(kFrameColour, kBackground);
// Black on light grey, with the background in the high four bits. It differs from both attributes
// above, which is how the tests tell the bar's row from the others.
constexpr char kBarAttribute = 0x70;

constexpr int16_t kTop = 5;
constexpr int16_t kLeft = 10;
constexpr int16_t kBarMode = 2;
constexpr int16_t kLetterMode = 1;

std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// A frame row of style 1: its ends and what lies between them.
std::string Edge(char first, int inner, char line, char last) {
  return first + Repeat(inner, line) + last;
}
std::string Top(int inner) { return Edge('\xC9', inner, '\xCD', '\xBB'); }
std::string Bottom(int inner) { return Edge('\xC8', inner, '\xCD', '\xBC'); }
std::string Rule(int inner) { return Edge('\xCC', inner, '\xCD', '\xB9'); }
std::string Side(const std::string& inside) { return '\xBA' + inside + '\xBA'; }

// Alpha, Beta, Gamma: lines of 5, 4 and 5 characters.
std::vector<std::string> Lines(std::string title = "") {
  return {std::move(title), "Alpha", "Beta", "Gamma"};
}

// The whole emulated memory, to show what a run left alone.
std::vector<uint8_t> Snapshot(const TestPc& pc) {
  std::vector<uint8_t> bytes(Memory::kSize);
  for (uint32_t linear = 0; linear < Memory::kSize; ++linear) {
    // Splits the linear address into a segment and an offset below 16, so that both fit 16 bits:
    // 0xB8123 is read as B812:0003.
    bytes[linear] = pc.machine.memory().read8(static_cast<uint16_t>(linear >> 4),
                                              static_cast<uint16_t>(linear & 0xF));
  }
  return bytes;
}

// The list on the program's thread.
struct ListRun {
  // The lines must hold at least the title, as the count is their number less one. Members are
  // initialised in the order of their declaration, so count has to stay declared before lines,
  // whose initialiser empties list_lines.
  ListRun(int16_t list_mode, std::vector<std::string> list_lines, int16_t box_style = 1)
      : mode(list_mode),
        style(box_style),
        count(static_cast<int16_t>(list_lines.size() - 1)),
        lines(std::move(list_lines)) {}

  // The keys are queued before the thread starts, so they are waiting when the list first polls.
  // The thread works on this object, which therefore must not move or go away during the run.
  void start(const KeyList& keys = {}) {
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start([this] {
      CheckList(top, left, style, mode, kItemColour, kFrameColour, kBackground, count, lines,
                valid_keys, result);
    });
  }
  // The keys must bring the list to its end, with Enter, an allowed Esc or an accepted letter.
  bool run(const KeyList& keys) {
    start(keys);
    return pc.host.wait_for_end();
  }
  // One alert is three tones, so six tones count as 2.
  int alerts() const { return static_cast<int>(pc.host.tones.size()) / 3; }

  // The rows from the top edge down, between the frame's left and right edges.
  std::vector<std::string> grid(int rows, int right) const {
    std::vector<std::string> texts;
    for (int row = top; row < top + rows; ++row) texts.push_back(pc.row_text(row, left, right));
    return texts;
  }

  // Which of the bar rows carry the bar, for example "bar on line 2".
  std::string bar(int first_row) const {
    std::string text;
    for (int i = 1; i < static_cast<int>(lines.size()); ++i) {
      // The bar covers the full inner width, so its first cell is enough to find it. Every line is
      // looked at, so a bar left behind after a move shows up as a second entry in the text.
      if (pc.attr_at(first_row + i - 1, left + 1) != kBarAttribute) continue;
      if (!text.empty()) text += ", ";
      text += "bar on line " + std::to_string(i);
    }
    return text.empty() ? "no bar" : text;
  }

  int16_t top = kTop;
  int16_t left = kLeft;
  int16_t mode;
  int16_t style;
  int16_t count;
  std::vector<std::string> lines;
  std::string valid_keys = "ABC";
  int16_t result = 0;
  // Declared last so that it is destroyed first: it stops the program's thread, which must not
  // outlive the members above that it works on.
  TestPc pc;
};

TEST(CheckBox, PlacesTheLabelAndTheBox) {
  struct Case {
    const char* name;
    std::string label;
    // Zero asks for a centred box. The column really used is written back to the caller's
    // variable, which the test checks at the end.
    int16_t column;
    int16_t used_column;
    // The cursor waits between the brackets, two cells after the label: for "Yes" from column 36
    // that is 36 + 3 + 2 = 41.
    int cursor_column;
  };
  // 40 - 2, 40 - 3.5 and 40 - 4.5, halves going to the even neighbour.
  const Case cases[] = {
      {"empty label, centred", "", 0, 38, 40},
      {"three characters, centred", "Yes", 0, 36, 41},
      {"five characters, centred", "Maybe", 0, 36, 43},
      {"a given column is kept", "Go", 5, 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    int16_t column = c.column;
    std::string mark = "?";
    pc.host.start([&] { CheckBox(12, column, kItemColour, kBackground, c.label, mark); });
    // Once the program polls with no key left, it has finished drawing, so the screen can be read
    // without racing the thread.
    ASSERT_TRUE(pc.host.wait_for_poll());
    const std::string box = c.label + " [ ]";
    const int last = c.used_column + static_cast<int>(box.size()) - 1;
    EXPECT_EQ(pc.row_text(12, c.used_column, last), box);
    EXPECT_EQ(pc.row_attrs(12, c.used_column, last),
              Repeat(static_cast<int>(box.size()), kItemAttribute));
    EXPECT_EQ(pc.machine.cursor(), (CursorState{12, c.cursor_column, true, 7, 7}));

    pc.host.press("x");
    ASSERT_TRUE(pc.host.wait_for_end());
    EXPECT_EQ(column, c.used_column);
    EXPECT_EQ(mark, "x");
    EXPECT_EQ(pc.char_at(12, c.cursor_column), 'x');
    EXPECT_EQ(pc.attr_at(12, c.cursor_column), TextAttribute(kItemColour, kBackground));
    EXPECT_FALSE(pc.machine.cursor().visible);
    EXPECT_TRUE(pc.host.tones.empty());
  }
}

TEST(CheckBox, TakesOnlyVisibleCharacters) {
  struct Case {
    const char* name;
    std::string_view refused;
    std::string_view accepted;
  };
  // A character counts when it arrives as a single byte from '!' to '~', and the accepted keys are
  // those two ends. The last two cases have two bytes: F7 is NUL and 65, the code of 'A', so a
  // check of the last byte alone would let it through.
  const Case cases[] = {
      {"space", kKeySpace, "!"},
      {"Enter", kKeyEnter, "~"},
      {"Esc", kKeyEsc, "!"},
      {"code 127", "\x7F", "~"},
      {"code 200", "\xC8", "!"},
      {"Up", kKeyUp, "~"},
      {"extended key with a blank for its code (Alt+D)", ExtendedKey(ScanAltLetter('d')), "!"},
      {"extended key with a letter for its code (F7)", ExtendedKey(65), "~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    int16_t column = 0;
    std::string mark = "?";
    pc.host.queue_key(std::string(c.refused));
    pc.host.start([&] { CheckBox(3, column, kItemColour, kBackground, "", mark); });
    ASSERT_TRUE(pc.host.wait_for_poll());
    // The refused key costs one alert of three tones. The box stays empty with the cursor in it,
    // and the caller's mark is not written until a character is accepted.
    EXPECT_EQ(pc.host.tones.size(), 3u);
    EXPECT_EQ(pc.row_text(3, 38, 41), " [ ]");
    EXPECT_EQ(pc.machine.cursor(), (CursorState{3, 40, true, 7, 7}));
    EXPECT_EQ(mark, "?");

    pc.host.press(std::string(c.accepted));
    ASSERT_TRUE(pc.host.wait_for_end());
    EXPECT_EQ(mark, c.accepted);
    EXPECT_EQ(pc.row_text(3, 38, 41), " [" + std::string(c.accepted) + "]");
  }
}

TEST(CheckList, FrameGeometry) {
  struct Case {
    const char* name;
    int16_t mode;
    std::string title;
    int right;
    std::vector<std::string> rows;  // from the top edge, columns left to right
  };
  // Each row has its two side characters and right - left - 1 cells between them, for example 20 -
  // 10 - 1 = 9. Line texts start two cells inside the left side. In letter mode the last line
  // leaves the others, goes below a divider and becomes the label of the check box.
  const Case cases[] = {
      {"bar mode, no title",
       kBarMode,
       "",
       20,
       {Top(9), Side("  Alpha  "), Side("  Beta   "), Side("  Gamma  "), Bottom(9)}},
      // Only mode 1 has letters.
      {"mode 3 is a bar mode",
       3,
       "",
       20,
       {Top(9), Side("  Alpha  "), Side("  Beta   "), Side("  Gamma  "), Bottom(9)}},
      // Centre 15; the title from 15 - 1.5, rounded to 14.
      {"bar mode with a title",
       kBarMode,
       "Odd",
       20,
       {Top(9), Side("   Odd   "), Rule(9), Side("  Alpha  "), Side("  Beta   "), Side("  Gamma  "),
        Bottom(9)}},
      // Left 10 and right 21 put the centre on 15.5, rounded to 16.
      {"bar mode, a centre between two columns",
       kBarMode,
       "Choose",
       21,
       {Top(10), Side("  Choose  "), Rule(10), Side("  Alpha   "), Side("  Beta    "),
        Side("  Gamma   "), Bottom(10)}},
      // Left 10 and right 22 put the centre on 16; the title from 16 - 3.5,
      // rounded to 12.
      {"bar mode, an odd title on an even centre",
       kBarMode,
       "Choices",
       22,
       {Top(11), Side(" Choices   "), Rule(11), Side("  Alpha    "), Side("  Beta     "),
        Side("  Gamma    "), Bottom(11)}},
      // Centre 17; the box label from 17 - 4.5, rounded to 12.
      {"letter mode, no title",
       kLetterMode,
       "",
       24,
       {Top(13), Side("  Alpha      "), Side("  Beta       "), Rule(13), Side(" Gamma [ ]   "),
        Bottom(13)}},
      // The title from 17 - 1.5, rounded to 16.
      {"letter mode with a title",
       kLetterMode,
       "Odd",
       24,
       {Top(13), Side("     Odd     "), Rule(13), Side("  Alpha      "), Side("  Beta       "),
        Rule(13), Side(" Gamma [ ]   "), Bottom(13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(c.mode, Lines(c.title));
    TestPc& pc = list.pc;
    list.start();
    ASSERT_TRUE(pc.host.wait_for_poll());
    const int rows = static_cast<int>(c.rows.size());
    EXPECT_EQ(list.grid(rows, c.right), c.rows);
    // Nothing beside or below the frame.
    EXPECT_EQ(pc.row_text(kTop + rows), Repeat(80, ' '));
    for (int row = kTop; row < kTop + rows; ++row) {
      EXPECT_EQ(pc.row_text(row, 1, kLeft - 1), Repeat(kLeft - 1, ' '));
      EXPECT_EQ(pc.row_text(row, c.right + 1, 80), Repeat(80 - c.right, ' '));
      EXPECT_EQ(pc.attr_at(row, kLeft), kFrameAttribute);
      EXPECT_EQ(pc.attr_at(row, c.right), kFrameAttribute);
    }
    if (!c.title.empty()) {
      // The expected row begins with the frame's left side, so an index in it counts from kLeft:
      // "Odd" at index 4 is on column 14.
      const auto at = c.rows[1].find(c.title);
      EXPECT_EQ(pc.attr_at(kTop + 1, kLeft + static_cast<int>(at)), kItemAttribute);
    }
    if (c.mode != kLetterMode) {
      // The bottom edge is on row kTop + rows - 1 with the three lines directly above it. Counting
      // from the bottom works with and without a title: 5 + 5 - 4 = 6, or 5 + 7 - 4 = 8.
      const int first = kTop + rows - 4;
      const int inner = c.right - kLeft - 1;
      EXPECT_EQ(pc.row_attrs(first, kLeft + 1, c.right - 1), Repeat(inner, kBarAttribute));
      EXPECT_EQ(pc.row_attrs(first + 1, kLeft + 1, c.right - 1), Repeat(inner, kItemAttribute));
      EXPECT_EQ(pc.row_attrs(first + 2, kLeft + 1, c.right - 1), Repeat(inner, kItemAttribute));
    } else {
      // The box is on the row above the bottom edge. "Gamma [ ]" fills columns 12 to 20, which
      // puts the cursor on 12 + 5 + 2 = 19. The attribute check on column 13 falls on the first
      // letter of Beta.
      const int box_row = kTop + rows - 2;
      EXPECT_EQ(pc.row_attrs(box_row, 12, 20), Repeat(9, kItemAttribute));
      EXPECT_EQ(pc.attr_at(kTop + rows - 4, 13), kItemAttribute);
      EXPECT_EQ(pc.machine.cursor(), (CursorState{box_row, 19, true, 7, 7}));
    }
    // Enter takes the line the bar starts on and A is the first valid key, so both modes end with
    // 1.
    pc.host.press(c.mode != kLetterMode ? std::string(kKeyEnter) : "A");
    ASSERT_TRUE(pc.host.wait_for_end());
    EXPECT_EQ(list.result, 1);
  }
}

TEST(CheckList, LetterModeLooksTheCharacterUp) {
  struct Case {
    const char* name;
    std::string valid_keys;
    int16_t result_in;
    KeyList keys;
    int16_t result;
    int alerts;
  };
  // A key can fail in two places, as no visible character (Esc) or as one that is not among the
  // valid keys (Z), and either way it sounds one alert. With "ab1", both 'a' and 'A' look for a
  // capital A and fail, then '1' matches in third place: result 3 after 2 alerts. The last key of
  // each case is the one accepted.
  const Case cases[] = {
      {"a capital", "ABC", 0, {"B"}, 2, 0},
      {"a small letter matches its capital", "ABC", 0, {"c"}, 3, 0},
      {"a small letter among the keys never matches", "ab1", 0, {"a", "A", "1"}, 3, 2},
      {"a character not among the keys", "ABC", 0, {"Z", "A"}, 1, 1},
      {"a key that is no letter", "1?X", 0, {"?"}, 2, 0},
      {"the first of twins", "AXA", 0, {"a"}, 1, 0},
      {"Esc is refused even when allowed", "ABC", -1, {kKeyEsc, "A"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(kLetterMode, Lines());
    list.valid_keys = c.valid_keys;
    list.result = c.result_in;
    ASSERT_TRUE(list.run(c.keys));
    EXPECT_EQ(list.result, c.result);
    EXPECT_EQ(list.alerts(), c.alerts);
    // The accepted mark stays in the box as it was typed.
    EXPECT_EQ(list.pc.row_text(9, 12, 20), "Gamma [" + std::string(c.keys.back()) + "]");
    EXPECT_FALSE(list.pc.machine.cursor().visible);
  }
}

TEST(CheckList, LetterModeEmptiesTheBoxAfterAnUnknownCharacter) {
  ListRun list(kLetterMode, Lines());
  TestPc& pc = list.pc;
  // Q is a visible character, so the box accepts and shows it before the lookup fails. The list
  // then has to blank the box and ask again, with the cursor back inside it.
  list.start({"Q"});
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(list.alerts(), 1);
  EXPECT_EQ(pc.row_text(9, 12, 20), "Gamma [ ]");
  EXPECT_EQ(pc.machine.cursor(), (CursorState{9, 19, true, 7, 7}));
  pc.host.press("b");
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.result, 2);
}

TEST(CheckList, BarModeKeys) {
  struct Case {
    const char* name;
    int16_t result_in;
    KeyList keys;
    int16_t result;
    int alerts;
    std::string bar;
  };
  const Case cases[] = {
      {"Enter on the first line", 0, {kKeyEnter}, 1, 0, "bar on line 1"},
      {"the bar starts on line 1 whatever came in", 3, {kKeyEnter}, 1, 0, "bar on line 1"},
      {"Down", 0, {kKeyDown, kKeyEnter}, 2, 0, "bar on line 2"},
      {"Down on the last line goes to the first",
       0,
       {kKeyDown, kKeyDown, kKeyDown, kKeyEnter},
       1,
       0,
       "bar on line 1"},
      {"Up on the first line goes to the last", 0, {kKeyUp, kKeyEnter}, 3, 0, "bar on line 3"},
      {"Up", 0, {kKeyUp, kKeyUp, kKeyEnter}, 2, 0, "bar on line 2"},
      {"P moves down", 0, {"P", kKeyEnter}, 2, 0, "bar on line 2"},
      {"H moves up", 0, {"H", kKeyEnter}, 3, 0, "bar on line 3"},
      {"a small p is refused", 0, {"p", kKeyEnter}, 1, 1, "bar on line 1"},
      {"Esc when allowed", -1, {kKeyDown, kKeyEsc}, 0, 0, "bar on line 2"},
      {"Esc when not allowed", 0, {kKeyDown, kKeyEsc, kKeyEnter}, 2, 1, "bar on line 2"},
      {"Esc with 1 coming in", 1, {kKeyEsc, kKeyEnter}, 1, 1, "bar on line 1"},
      {"Esc with -2 coming in", -2, {kKeyEsc, kKeyEnter}, 1, 1, "bar on line 1"},
      {"other keys", 0, {"x", kKeyLeft, kKeySpace, kKeyPgDn, kKeyEnter}, 1, 4, "bar on line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(kBarMode, Lines());
    list.result = c.result_in;
    ASSERT_TRUE(list.run(c.keys));
    EXPECT_EQ(list.result, c.result);
    EXPECT_EQ(list.alerts(), c.alerts);
    EXPECT_EQ(list.bar(kTop + 1), c.bar);
  }
}

TEST(CheckList, BarModeResultFollowsTheBar) {
  ListRun list(kBarMode, Lines());
  TestPc& pc = list.pc;
  // No Enter yet: the result must already hold 3 while the list waits for its next key, as it is
  // written with each move.
  list.start({kKeyUp});
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(list.result, 3);
  EXPECT_EQ(list.bar(kTop + 1), "bar on line 3");
  EXPECT_EQ(pc.row_text(kTop + 3, kLeft + 1, kLeft + 9), "  Gamma  ");
  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(list.result, 3);
}

TEST(CheckList, BarModeUsesTheFirstTwentyLines) {
  std::vector<std::string> lines(1);
  for (int i = 1; i <= 25; ++i)
    lines.push_back(i <= 20 ? "Line " + std::to_string(i) : "Much longer");
  ListRun list(kBarMode, lines);
  list.top = 2;
  ASSERT_TRUE(list.run({kKeyUp, kKeyEnter}));
  EXPECT_EQ(list.result, 20);
  // Line 20 is the widest used: w = 10, the frame from column 10 to 22.
  EXPECT_EQ(list.pc.row_text(22, 10, 22), Side("  Line 20  "));
  EXPECT_EQ(list.pc.row_attrs(22, 11, 21), Repeat(11, kBarAttribute));
  EXPECT_EQ(list.pc.row_text(23, 10, 22), Bottom(11));
  EXPECT_EQ(list.pc.row_text(24), Repeat(80, ' '));
}

TEST(CheckList, DividersFollowTheBoxStyle) {
  struct Case {
    int16_t style;
    std::string rule;
  };
  // The rule itself is double in every style but 0; only its ends change, to join double or single
  // sides.
  const std::string double_sides = Rule(13);
  const std::string single_sides = Edge('\xC6', 13, '\xCD', '\xB5');
  const Case cases[] = {
      {0, Repeat(15, ' ')}, {1, double_sides}, {2, single_sides},
      {3, double_sides},    {4, single_sides}, {5, double_sides},
      {6, single_sides},    {7, double_sides}, {8, single_sides},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ListRun list(kLetterMode, Lines("Odd"), c.style);
    ASSERT_TRUE(list.run({"A"}));
    EXPECT_EQ(list.pc.row_text(kTop + 2, kLeft, 24), c.rule);
    // With a title, row kTop + 2 divides it from the lines and row kTop + 5 divides Beta from the
    // check box.
    EXPECT_EQ(list.pc.row_text(kTop + 5, kLeft, 24), c.rule);
    // Style 0 shows blanks here, but they still carry the frame's colours.
    EXPECT_EQ(list.pc.row_attrs(kTop + 5, kLeft, 24), Repeat(15, kFrameAttribute));
  }
}

TEST(CheckList, NoLinesDrawsNothingAndReadsNoKey) {
  struct Case {
    const char* name;
    int16_t mode;
    int16_t count;
  };
  // Lines() still hands over three texts, so the count alone decides that there is nothing to
  // show.
  const Case cases[] = {
      {"bar mode, count 0", kBarMode, 0},
      {"letter mode, count 0", kLetterMode, 0},
      {"bar mode, count -1", kBarMode, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    const std::vector<uint8_t> before = Snapshot(pc);
    // Starts at a value other than 0, so the check below proves that the list wrote its result.
    int16_t result = -1;
    // Run on the test's thread: a wait for a key would end the program.
    CheckList(kTop, kLeft, 1, c.mode, kItemColour, kFrameColour, kBackground, c.count, Lines(),
              "ABC", result);
    EXPECT_EQ(result, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print bytes of both snapshots.
    EXPECT_TRUE(Snapshot(pc) == before);
    EXPECT_TRUE(pc.host.tones.empty());
  }
}

// A frame partly off the screen shows its part on the screen and writes
// nowhere else: not wrapped onto the next row, not past the shown page.
TEST(CheckList, WritesNothingOffTheScreen) {
  struct Shown {
    int row, first, last;
    std::string text;
  };
  struct Case {
    const char* name;
    int16_t mode;
    int16_t style;
    int16_t top, left;
    std::vector<std::string> lines;
    KeyList keys;
    int16_t result;
    // Worked out as if the screen had no edges, so these may exceed 25 and 80; the stray check
    // needs the true extent.
    int bottom, right;  // of the frame as placed
    std::vector<Shown> shown;
  };
  const std::vector<std::string> six = {"", "Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta"};
  const Case cases[] = {
      {"bar frame past row 25",
       kBarMode,
       1,
       22,
       10,
       six,
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter},
       5,
       29,
       20,
       {{22, 10, 20, Top(9)}, {25, 10, 20, Side("  Gamma  ")}}},
      {"bar frame past column 80",
       kBarMode,
       1,
       5,
       75,
       Lines(),
       {kKeyDown, kKeyEnter},
       2,
       9,
       85,
       {{5, 75, 80, "\xC9\xCD\xCD\xCD\xCD\xCD"}, {7, 75, 80, "\xBA  Bet"}}},
      {"letter box below row 25",
       kLetterMode,
       1,
       20,
       10,
       {"", "Alpha", "Beta", "Gamma", "Delta", "Eps"},
       {"b"},
       2,
       27,
       22,
       {{24, 10, 22, Side("  Delta    ")}, {25, 10, 22, Rule(11)}}},
      {"title and divider past column 80",
       kLetterMode,
       2,
       5,
       70,
       Lines("Odd"),
       {"a"},
       1,
       12,
       84,
       {{6, 70, 80, "\xB3     Odd  "},
        {7, 70, 80, "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"}}},
      {"frame above row 1",
       kBarMode,
       1,
       -1,
       10,
       Lines(),
       {kKeyUp, kKeyEnter},
       3,
       3,
       20,
       {{1, 10, 20, Side("  Beta   ")}, {3, 10, 20, Bottom(9)}}},
      {"shadow below row 25",
       kBarMode,
       5,
       21,
       10,
       Lines(),
       {kKeyEnter},
       1,
       25,
       20,
       {{25, 9, 20, '\x20' + Bottom(9)}}},
      {"shadow left of column 1",
       kBarMode,
       5,
       5,
       1,
       Lines(),
       {kKeyEnter},
       1,
       9,
       11,
       {{5, 1, 11, Top(9)}, {10, 1, 10, Repeat(10, ' ')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun list(c.mode, c.lines, c.style);
    list.top = c.top;
    list.left = c.left;
    list.valid_keys = "AB";
    const std::vector<uint8_t> before = Snapshot(list.pc);
    ASSERT_TRUE(list.run(c.keys));
    EXPECT_EQ(list.result, c.result);
    for (const Shown& s : c.shown) {
      EXPECT_EQ(list.pc.row_text(s.row, s.first, s.last), s.text) << "row " << s.row;
    }
    // Only the frame's cells on the screen, its shadow's included, changed.
    const int shadow = c.style > 4 ? 1 : 0;
    const std::vector<uint8_t> after = Snapshot(list.pc);
    const uint32_t page = static_cast<uint32_t>(list.pc.machine.video_segment()) << 4;
    int stray = 0;
    for (uint32_t linear = 0; linear < Memory::kSize; ++linear) {
      if (after[linear] == before[linear]) continue;
      // A cell takes two bytes, its character and its attribute, and a row has 80 cells. Byte 984
      // of the page is cell 492, which is row 7, column 13. Below the page the subtraction wraps
      // round, but the linear >= page test keeps such a result from being used.
      const uint32_t cell = (linear - page) / 2;
      const auto row = static_cast<int>(cell / 80) + 1;
      const auto column = static_cast<int>(cell % 80) + 1;
      const bool in_frame = linear >= page && linear < page + kVideoPageBytes && row >= c.top &&
                            row <= c.bottom + shadow && column >= c.left - shadow &&
                            column <= c.right;
      // Counted rather than reported one by one, so a run that goes astray gives one failure
      // instead of thousands.
      if (!in_frame) ++stray;
    }
    EXPECT_EQ(stray, 0);
  }
}

}  // namespace
}  // namespace mopkit
