#include "screen/choice_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

const std::string kEnter = "\r";
const std::string kRight("\0M", 2);
const std::string kLeft("\0K", 2);
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kEsc = "\x1B";

std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// The bar on the program's thread; the results outlive the machine, which
// stops the thread when it goes.
struct BarRun {
  explicit BarRun(std::string word_list, std::string bar_title = " .EXT ", int16_t bar_row = 12,
                  int16_t bar_column = 32)
      : words(std::move(word_list)),
        title(std::move(bar_title)),
        row(bar_row),
        column(bar_column) {}

  void start(const std::vector<std::string>& keys = {}) {
    for (const std::string& key : keys) pc.host.queue_key(key);
    pc.host.start([this] { ChoiceBar(row, column, 1, 15, 7, 0, words, title, choice); });
  }
  // Runs the bar over the keys, which must end it.
  bool run(const std::vector<std::string>& keys) {
    start(keys);
    return pc.host.wait_for_end();
  }
  int alerts() const { return static_cast<int>(pc.host.tones.size()) / 3; }

  std::string words;
  std::string title;
  int16_t row;
  int16_t column;
  int16_t choice = -1;
  TestPc pc;
};

TEST(ChoiceBar, FramesTheWordsWithTheTitleAndHighlightsTheChoice) {
  BarRun bar("QWK REP");
  TestPc& pc = bar.pc;
  bar.start();
  ASSERT_TRUE(pc.host.wait_for_poll());

  EXPECT_EQ(pc.row_text(12, 31, 48), " \xC9\xCD .EXT " + Repeat(7, '\xCD') + "\xBB ");
  EXPECT_EQ(pc.row_text(13, 31, 48), " \xBA  QWK    REP  \xBA ");
  EXPECT_EQ(pc.row_text(14, 31, 48), " \xC8" + Repeat(14, '\xCD') + "\xBC ");
  EXPECT_EQ(pc.row_attrs(12, 32, 47), Repeat(16, 0x07));
  EXPECT_EQ(pc.row_attrs(13, 34, 45), Repeat(5, 0x70) + Repeat(7, 0x0F));

  pc.host.press(kRight);
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.row_text(13, 32, 47), "\xBA  QWK    REP  \xBA");
  EXPECT_EQ(pc.row_attrs(13, 34, 45), Repeat(7, 0x0F) + Repeat(5, 0x70));

  pc.host.press(kEnter);
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(bar.choice, 2);
  EXPECT_EQ(bar.alerts(), 0);
}

TEST(ChoiceBar, KeysMoveRoundTheWordsOrSoundTheAlert) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int16_t choice;
    int alerts;
  };
  const Case cases[] = {
      {"Enter at once", {kEnter}, 1, 0},
      {"Right", {kRight, kEnter}, 2, 0},
      {"Right past the last word wraps", {kRight, kRight, kEnter}, 1, 0},
      {"Left on the first word wraps", {kLeft, kEnter}, 2, 0},
      {"capital M and K", {"M", "M", "K", kEnter}, 2, 0},
      {"lower-case m and k are refused", {"m", "k", kEnter}, 1, 2},
      {"other keys are refused", {kEsc, " ", kUp, kDown, "Q", "\t", kEnter}, 1, 6},
      {"a refused key does not move", {kRight, kEsc, kEnter}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRun bar("QWK REP");
    ASSERT_TRUE(bar.run(c.keys));
    EXPECT_EQ(bar.choice, c.choice);
    EXPECT_EQ(bar.alerts(), c.alerts);
  }
}

TEST(ChoiceBar, SplitsTheListIntoPaddedWords) {
  struct Case {
    const char* name;
    std::string words;
    std::string line;  // from column + 2
    int16_t right;     // the frame's right column
  };
  const Case cases[] = {
      {"a one-character last word is dropped", "A B", " A ", 8},
      {"a trailing single letter is dropped", "QWK REP X", " QWK    REP ", 17},
      {"a leading blank makes an empty word", " QWK", "     QWK ", 14},
      {"beyond ten words the rest are left out", "W1 W2 W3 W4 W5 W6 W7 W8 W9 W10 W11 W12",
       " W1    W2    W3    W4    W5    W6    W7    W8    W9    W10 ", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarRun bar(c.words, "", 5, 2);
    TestPc& pc = bar.pc;
    ASSERT_TRUE(bar.run({kEnter}));
    const int last = 4 + static_cast<int>(c.line.size()) - 1;
    EXPECT_EQ(pc.row_text(6, 4, last), c.line);
    EXPECT_EQ(pc.char_at(5, c.right), 0xBB);
    EXPECT_EQ(pc.char_at(6, c.right), 0xBA);
    EXPECT_EQ(pc.char_at(5, c.right + 1), ' ');
    // No title: the top border is whole.
    EXPECT_EQ(pc.row_text(5, 3, c.right - 1), Repeat(c.right - 3, '\xCD'));
  }
}

TEST(ChoiceBar, LeftFromTheFirstOfMoreThanTenWordsGoesToTheTenth) {
  BarRun bar("A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12", "", 5, 2);
  ASSERT_TRUE(bar.run({kLeft, kEnter}));
  EXPECT_EQ(bar.choice, 10);
}

TEST(ChoiceBar, AListWithoutWordsShowsNothingAndReadsNoKey) {
  for (const std::string words : {"", "A"}) {
    SCOPED_TRACE(words);
    TestPc pc;
    pc.host.queue_key(kEnter);
    int16_t choice = 5;
    ChoiceBar(12, 32, 1, 15, 7, 0, words, " .EXT ", choice);
    EXPECT_EQ(choice, 0);
    for (int row = 11; row <= 15; ++row) EXPECT_EQ(pc.row_text(row), Repeat(80, ' '));
    EXPECT_EQ(PollKey(), kEnter);
  }
}

}  // namespace
}  // namespace mopkit
