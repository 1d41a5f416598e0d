/*
 * Checks the arithmetic and key rules of a boxed list of lines with no screen or keyboard
 * involved. LayOutCheckList turns a corner, a mode, a count and the lines into rows and columns;
 * CheckBar::Start and Press carry the highlighted line from key to key, and LetterResult answers
 * for a typed mark. The table cases mostly compare whole structures, so a field changed by mistake
 * fails along with the one in question. GoogleTest finds the two PrintTo functions by argument
 * lookup, so they have to stay in the namespace of the types they print.
 */
#include "screen/check_list_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit {

// Failures name the parts, not their bytes.
void PrintTo(const CheckListLayout& layout, std::ostream* out) {
  *out << (layout.letters ? "letters" : "bar") << ", " << layout.lines << " lines, top "
       << layout.top << ", left " << layout.left << ", bottom " << layout.bottom << ", right "
       << layout.right << ", centre " << layout.centre << ", line 1 on row " << layout.first_row
       << ", title "
       << (layout.title_column ? "from column " + std::to_string(*layout.title_column) : "none")
       << ", box "
       << (layout.box_column ? "from column " + std::to_string(*layout.box_column) : "none");
}

void PrintTo(const BarStep& step, std::ostream* out) {
  // Indexed by the number of the outcome, so the words have to stand in the order in which
  // BarOutcome declares its values; an outcome without a word here would read past the end.
  constexpr std::array kOutcomes = {"moved", "chosen", "left", "refused"};
  *out << "bar on line " << step.bar.line << " of " << step.bar.lines
       << (step.bar.esc_allowed ? " (Esc allowed), " : ", ")
       << kOutcomes[static_cast<size_t>(step.outcome)];
}

namespace {

// The numbers in the Layout cases are worked out from this corner; moving it means working them
// out again.
constexpr int16_t kTop = 5;
constexpr int16_t kLeft = 10;
constexpr int16_t kBarMode = 2;
constexpr int16_t kLetterMode = 1;

// The title, then lines of the given lengths.
std::vector<std::string> Lines(std::string title, std::vector<int> lengths) {
  std::vector<std::string> lines = {std::move(title)};
  for (const int length : lengths) lines.emplace_back(static_cast<size_t>(length), 'x');
  return lines;
}

TEST(CheckListModel, RulesAreDoubleAndJoinTheSides) {
  const int16_t expected[] = {0, 1, 2, 1, 2, 1, 2, 1, 2, 0};
  // Goes one step past the styles at both ends: -1 and 9 have to give rule 0, and the range test
  // before the lookup keeps -1 from indexing the array. Style 5 expects 1 and style 6 expects 2.
  for (int16_t style = -1; style <= 9; ++style) {
    const int16_t rule = style < 0 || style > 8 ? 0 : expected[style];
    EXPECT_EQ(CheckListRuleStyle(style), rule) << "box style " << style;
  }
}

TEST(CheckListModel, Layout) {
  struct Case {
    const char* name;
    int16_t mode;
    int16_t count;
    std::vector<std::string> lines;
    CheckListLayout layout;
  };
  // A layout from kTop, kLeft; letter mode's has a box.
  const auto laid_out = [](int lines, int bottom, int right, int centre, int first_row,
                           std::optional<int16_t> title, std::optional<int16_t> box) {
    // The box column decides the mode flag, so an expected layout cannot claim letter mode without
    // a box.
    return CheckListLayout{.letters = box.has_value(),
                           .lines = lines,
                           .top = kTop,
                           .left = kLeft,
                           .bottom = static_cast<int16_t>(bottom),
                           .right = static_cast<int16_t>(right),
                           .centre = static_cast<int16_t>(centre),
                           .first_row = static_cast<int16_t>(first_row),
                           .title_column = title,
                           .box_column = box};
  };
  const auto bar = [&laid_out](int lines, int bottom, int right, int centre, int first_row,
                               std::optional<int16_t> title) {
    return laid_out(lines, bottom, right, centre, first_row, title, std::nullopt);
  };
  const auto& letters = laid_out;
  // The box column is the centre less half the last line with its 4 extra: a last line of 0 gives
  // 14 - 2 = 12, and one of 9 gives 19 - 6.5, rounded to 12.
  const Case cases[] = {
      // w = 8: right 20, centre 15.
      {"bar mode, no title", kBarMode, 3, Lines("", {5, 4, 5}), bar(3, 9, 20, 15, 6, {})},
      // The title from 15 - 1.5, rounded to 14.
      {"bar mode with a title", kBarMode, 3, Lines("Odd", {5, 4, 5}), bar(3, 11, 20, 15, 8, 14)},
      // A centre of 15.5, rounded to 16; the title from 16 - 3.
      {"a centre between two columns", kBarMode, 3, Lines("Choose", {5, 4, 5}),
       bar(3, 11, 21, 16, 8, 13)},
      // w = 10: right 22 and a centre of 16; the title from 14.5, rounded to 14.
      {"an odd title over an even centre", kBarMode, 2, Lines("Odd", {7, 1}),
       bar(2, 10, 22, 16, 8, 14)},
      {"a title wider than the lines", kBarMode, 1, Lines("Pick one", {2}),
       bar(1, 9, 23, 16, 8, 12)},
      // The last line counts 4 more: w = 12, right 24, centre 17, the box
      // from 17 - 4.5, rounded to 12.
      {"letter mode, no title", kLetterMode, 3, Lines("", {5, 4, 5}),
       letters(3, 10, 24, 17, 6, {}, 12)},
      {"letter mode with a title", kLetterMode, 3, Lines("Odd", {5, 4, 5}),
       letters(3, 12, 24, 17, 8, 16, 12)},
      {"letter mode, one line", kLetterMode, 1, Lines("", {0}), letters(1, 8, 19, 14, 6, {}, 12)},
      {"mode 3 is bar mode", 3, 3, Lines("", {5, 4, 5}), bar(3, 9, 20, 15, 6, {})},
      {"mode 0 is bar mode", 0, 3, Lines("", {5, 4, 5}), bar(3, 9, 20, 15, 6, {})},
      {"mode -1 is bar mode", -1, 3, Lines("", {5, 4, 5}), bar(3, 9, 20, 15, 6, {})},
      // Lines 21 to 25 are wider, but bar mode stops at 20.
      {"bar mode takes the first 20 lines", kBarMode, 25,
       Lines("", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 9}),
       bar(20, 26, 19, 14, 6, {})},
      {"letter mode takes them all", kLetterMode, 25,
       Lines("", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 9}),
       letters(25, 32, 28, 19, 6, {}, 12)},
      // Missing lines are empty ones.
      {"more lines counted than given", kBarMode, 4, Lines("", {6}), bar(4, 10, 21, 16, 6, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckListLayout layout = LayOutCheckList(kTop, kLeft, c.mode, c.count, c.lines);
    EXPECT_EQ(layout, c.layout);
  }
}

// inner() is the width between the sides, right - left - 1: 20 - 10 - 1 = 9, and 24 - 10 - 1 = 13
// in letter mode. row_of() counts lines from 1.
TEST(CheckListModel, LineRowsAndBarWidth) {
  const CheckListLayout plain = LayOutCheckList(kTop, kLeft, kBarMode, 3, Lines("", {5, 4, 5}));
  EXPECT_EQ(plain.row_of(1), kTop + 1);
  EXPECT_EQ(plain.row_of(3), kTop + 3);
  EXPECT_EQ(plain.inner(), 9);
  const CheckListLayout titled =
      LayOutCheckList(kTop, kLeft, kLetterMode, 3, Lines("Odd", {5, 4, 5}));
  EXPECT_EQ(titled.row_of(1), kTop + 3);
  EXPECT_EQ(titled.row_of(2), kTop + 4);
  EXPECT_EQ(titled.inner(), 13);
}

TEST(CheckListModel, OnlyMinusOneComingInAllowsEsc) {
  struct Case {
    int16_t result_in;
    bool esc_allowed;
  };
  const Case cases[] = {{-1, true}, {-2, false}, {0, false}, {1, false}, {3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CheckBar::Start(4, c.result_in),
              (CheckBar{.lines = 4, .esc_allowed = c.esc_allowed, .line = 1}))
        << "result " << c.result_in;
  }
}

// Down and Up are NUL followed by a scan code, 80 and 72, which are also the characters P and H.
// The cases expect the code alone to count, so a typed capital P or H moves the bar and NUL with
// 13 works as Enter, whereas a small p, 112, is refused.
TEST(CheckListModel, BarKeys) {
  struct Case {
    const char* name;
    CheckBar bar;
    std::string_view key;
    BarStep step;
  };
  const auto on = [](int line, bool esc_allowed = false) {
    return CheckBar{.lines = 3, .esc_allowed = esc_allowed, .line = line};
  };
  const Case cases[] = {
      {"Down", on(1), kKeyDown, {on(2), BarOutcome::kMoved}},
      {"Down on the last line goes to the first", on(3), kKeyDown, {on(1), BarOutcome::kMoved}},
      {"Up", on(3), kKeyUp, {on(2), BarOutcome::kMoved}},
      {"Up on the first line goes to the last", on(1), kKeyUp, {on(3), BarOutcome::kMoved}},
      {"P moves down", on(2), "P", {on(3), BarOutcome::kMoved}},
      {"H moves up", on(2), "H", {on(1), BarOutcome::kMoved}},
      {"a small p is refused", on(2), "p", {on(2), BarOutcome::kRefused}},
      {"Enter chooses", on(2), kKeyEnter, {on(2), BarOutcome::kChosen}},
      {"NUL and 13 chooses too", on(2), ExtendedKey(13), {on(2), BarOutcome::kChosen}},
      {"Esc when allowed", on(2, true), kKeyEsc, {on(2, true), BarOutcome::kLeft}},
      {"Esc when not allowed", on(2), kKeyEsc, {on(2), BarOutcome::kRefused}},
      {"Left", on(2), kKeyLeft, {on(2), BarOutcome::kRefused}},
      {"Space", on(2), kKeySpace, {on(2), BarOutcome::kRefused}},
      {"PgDn", on(2), kKeyPgDn, {on(2), BarOutcome::kRefused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The step holds the bar after the key, so a refused key is also checked to leave the line and
    // the Esc setting as they were.
    EXPECT_EQ(Press(c.bar, PcKey(c.key)), c.step);
  }
  // A single line stays where it is, moving or not.
  const CheckBar one{.lines = 1, .esc_allowed = false, .line = 1};
  EXPECT_EQ(Press(one, PcKey(kKeyDown)), (BarStep{one, BarOutcome::kMoved}));
  EXPECT_EQ(Press(one, PcKey(kKeyUp)), (BarStep{one, BarOutcome::kMoved}));
}

// The result is the place of the mark among the valid keys, counted from 1. The mark is raised to
// a capital before the search but the keys are not: 'c' in "ABC" gives 3, while 'a' in "ab1" is
// sought as A and finds nothing.
TEST(CheckListModel, LetterResult) {
  struct Case {
    const char* name;
    char mark;
    std::string valid_keys;
    std::optional<int16_t> result;
  };
  const Case cases[] = {
      {"a capital", 'B', "ABC", 2},
      {"a small letter matches its capital", 'c', "ABC", 3},
      {"a small letter among the keys never matches", 'a', "ab1", std::nullopt},
      {"a capital does not match a small letter", 'A', "ab1", std::nullopt},
      {"a digit", '1', "ab1", 3},
      {"a character not among the keys", 'Z', "ABC", std::nullopt},
      {"the first of twins", 'a', "AXA", 1},
      {"no keys at all", 'A', "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LetterResult(c.mark, c.valid_keys), c.result);
  }
}

}  // namespace
}  // namespace mopkit
