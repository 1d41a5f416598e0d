/*
 * Runs a horizontal bar of words on a simulated PC and checks its frame, colours, keys, alerts and
 * the number it returns. BarRun puts the bar on the host's program thread; a test either queues
 * all keys first and waits for the end, or starts without keys and waits for a key poll before it
 * looks at the screen. The choice counts words from 1, and 0 stands for a list without words.
 */
#include "screen/choice_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/program/console.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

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

  // The keys are queued before the thread starts, so the bar meets them in order whatever the
  // timing. The lambda holds this, so a BarRun must stay where it is while the bar runs.
  void start(const std::vector<std::string_view>& keys = {}) {
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start(
        [this] { ChoiceBar(row, column, 1, kBrightWhite, kGrey, kBlack, words, title, choice); });
  }
  // Runs the bar over the keys, which must end it.
  bool run(const std::vector<std::string_view>& keys) {
    start(keys);
    return pc.host.wait_for_end();
  }
  // One alert is three tones, so 6 tones count as 2 refused keys.
  int alerts() const { return static_cast<int>(pc.host.tones.size()) / 3; }

  std::string words;
  std::string title;
  int16_t row;
  int16_t column;
  // No case expects -1, so a bar that ends without storing a choice fails.
  int16_t choice = -1;
  // Declared last so that it is destroyed first, while the words and the choice the thread refers
  // to still exist.
  TestPc pc;
};

TEST(ChoiceBar, FramesTheWordsWithTheTitleAndHighlightsTheChoice) {
  BarRun bar("QWK REP");
  TestPc& pc = bar.pc;
  bar.start();
  ASSERT_TRUE(pc.host.wait_for_poll());

  // The frame takes columns 32 to 47; reading 31 to 48 also shows that the cells beside it stay
  // blank.
  EXPECT_EQ(pc.row_text(12, 31, 48), " \xC9\xCD .EXT " + Repeat(7, '\xCD') + "\xBB ");
  EXPECT_EQ(pc.row_text(13, 31, 48), " \xBA  QWK    REP  \xBA ");
  EXPECT_EQ(pc.row_text(14, 31, 48), " \xC8" + Repeat(14, '\xCD') + "\xBC ");
  EXPECT_EQ(pc.row_attrs(12, 32, 47), Repeat(16, 0x07));
  // The highlight covers a word and the blank on either side, five cells for QWK; the other seven
  // are the two-column gap and REP with its blanks.
  EXPECT_EQ(pc.row_attrs(13, 34, 45), Repeat(5, 0x70) + Repeat(7, 0x0F));

  pc.host.press(std::string(kKeyRight));
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.row_text(13, 32, 47), "\xBA  QWK    REP  \xBA");
  EXPECT_EQ(pc.row_attrs(13, 34, 45), Repeat(7, 0x0F) + Repeat(5, 0x70));

  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(bar.choice, 2);
  EXPECT_EQ(bar.alerts(), 0);
}

TEST(ChoiceBar, KeysMoveRoundTheWordsOrSoundTheAlert) {
  struct Case {
    const char* name;
    std::vector<std::string_view> keys;
    int16_t choice;
    int alerts;
  };
  // Right and Left carry scan codes 77 and 75, the characters M and K, so those capitals move the
  // bar too: M, M, K goes to 2, wraps to 1, then wraps back to 2.
  const Case cases[] = {
      {"Enter at once", {kKeyEnter}, 1, 0},
      {"Right", {kKeyRight, kKeyEnter}, 2, 0},
      {"Right past the last word wraps", {kKeyRight, kKeyRight, kKeyEnter}, 1, 0},
      {"Left on the first word wraps", {kKeyLeft, kKeyEnter}, 2, 0},
      {"capital M and K", {"M", "M", "K", kKeyEnter}, 2, 0},
      {"lower-case m and k are refused", {"m", "k", kKeyEnter}, 1, 2},
      {"other keys are refused",
       {kKeyEsc, kKeySpace, kKeyUp, kKeyDown, "Q", "\t", kKeyEnter},
       1,
       6},
      {"a refused key does not move", {kKeyRight, kKeyEsc, kKeyEnter}, 2, 1},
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
  // A word takes its length plus 2, with 2 between words, from column 4 on, and one blank before
  // the side. QWK and REP fill 5 + 2 + 5 = 12 cells, columns 4 to 15, so the side stands in 17.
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
    ASSERT_TRUE(bar.run({kKeyEnter}));
    const int last = 4 + static_cast<int>(c.line.size()) - 1;
    EXPECT_EQ(pc.row_text(6, 4, last), c.line);
    EXPECT_EQ(pc.char_at(5, c.right), 0xBB);
    EXPECT_EQ(pc.char_at(6, c.right), 0xBA);
    EXPECT_EQ(pc.char_at(5, c.right + 1), ' ');
    // No title: the top border is whole.
    EXPECT_EQ(pc.row_text(5, 3, c.right - 1), Repeat(c.right - 3, '\xCD'));
  }
}

// Wrapping goes by the ten words kept, not by the twelve given.
TEST(ChoiceBar, LeftFromTheFirstOfMoreThanTenWordsGoesToTheTenth) {
  BarRun bar("A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12", "", 5, 2);
  ASSERT_TRUE(bar.run({kKeyLeft, kKeyEnter}));
  EXPECT_EQ(bar.choice, 10);
}

TEST(ChoiceBar, AListWithoutWordsShowsNothingAndReadsNoKey) {
  for (const std::string words : {"", "A"}) {
    SCOPED_TRACE(words);
    TestPc pc;
    pc.host.queue_key(std::string(kKeyEnter));
    int16_t choice = 5;
    // Called on the test's own thread, since it has to return without waiting for a key. The 5
    // must be overwritten, and the queued Enter must still be there for PollKey.
    ChoiceBar(12, 32, 1, kBrightWhite, kGrey, kBlack, words, " .EXT ", choice);
    EXPECT_EQ(choice, 0);
    for (int row = 11; row <= 15; ++row) EXPECT_EQ(pc.row_text(row), Repeat(80, ' '));
    EXPECT_EQ(PollKey(), kKeyEnter);
  }
}

}  // namespace
}  // namespace mopkit
