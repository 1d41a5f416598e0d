/*
 * Checks the building and the reading of terminal escape sequences as exact bytes. Builders are
 * compared with literal strings, and the in-place formatter with the string Csi returns for the
 * same parameters. The reading side covers finding the end of a sequence or character that a
 * position falls inside, and splitting a parameter string into numbers.
 */
#include "platform/terminal/escape_sequences.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace mopkit {
namespace {

TEST(EscapeSequences, FormatEachSequenceToTheExactBytes) {
  struct Case {
    const char* name;
    std::string sequence;
    std::string bytes;
  };
  const std::vector<int> rendition = {0, 1, 37, 44};
  // A coordinate of 1 is the terminal's default and is left out where nothing follows it: (25, 1)
  // gives 25H and (1, 1) a bare H. Row 1 stays when a column follows, as in 1;80H, and CursorToRow
  // writes it regardless. A count of 1 is dropped in the same way, while 17 is written.
  const Case cases[] = {
      {"CSI without parameters", Csi({}, 'r'), "\x1b[r"},
      {"CSI with one parameter", Csi({2}, 'J'), "\x1b[2J"},
      {"CSI with parameters in order", Csi({12, 0, 345}, 'x'), "\x1b[12;0;345x"},
      {"CSI with the largest parameter", Csi({INT_MAX}, 'H'), "\x1b[2147483647H"},
      {"DEC mode set", DecSet(kCursorVisibleMode), "\x1b[?25h"},
      {"DEC mode reset", DecReset(1006), "\x1b[?1006l"},
      {"SGR reset", Sgr({0}), "\x1b[0m"},
      {"SGR from a list", Sgr(rendition), "\x1b[0;1;37;44m"},
      {"cursor to the top-left corner", CursorPosition(1, 1), "\x1b[H"},
      {"cursor to column 1", CursorPosition(25, 1), "\x1b[25H"},
      {"cursor to row 1, another column", CursorPosition(1, 80), "\x1b[1;80H"},
      {"cursor to a row and column", CursorPosition(12, 34), "\x1b[12;34H"},
      {"cursor to row 1, row written", CursorToRow(1), "\x1b[1H"},
      {"cursor right by one", CursorForward(1), "\x1b[C"},
      {"cursor right by more", CursorForward(17), "\x1b[17C"},
      {"scroll region", ScrollRegion(2, 24), "\x1b[2;24r"},
      {"whole scroll region", WholeScrollRegion(), "\x1b[r"},
      {"erase the display", EraseDisplay(), "\x1b[2J"},
      {"erase one cell", EraseCharacters(1), "\x1b[X"},
      {"erase cells", EraseCharacters(23), "\x1b[23X"},
      {"erase to the line's end", EraseToLineEnd(), "\x1b[K"},
      {"reverse index", ReverseIndex(), "\x1bM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sequence, c.bytes) << c.name << ": " << testing::PrintToString(c.sequence);
  }
}

TEST(EscapeSequences, FormatInPlaceWritesTheSameBytesOrNothingWhenTheyDoNotFit) {
  struct Case {
    const char* name;
    size_t room;
    size_t written;
  };
  const std::array parameters = {25, 80};
  const std::string expected = Csi(parameters, 'H');  // 8 bytes
  const Case cases[] = {
      {"ample room", 32, expected.size()},
      {"exactly enough room", expected.size(), expected.size()},
      {"a byte short", expected.size() - 1, 0},
      {"no room", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<char, 32> buffer{};
    // The span ends at the room given although the buffer is larger, so an overrun lands in zeroed
    // bytes where the loop below sees it. With 7 bytes of room for the 8 needed, the result must
    // be 0, not a cut sequence.
    const size_t written = FormatCsi(std::span(buffer).first(c.room), parameters, 'H');
    EXPECT_EQ(written, c.written);
    if (written > 0) {
      EXPECT_EQ(std::string(buffer.data(), written), expected);
    }
    // Nothing is written past the room given.
    for (size_t i = c.room; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\0') << "at " << i;
  }
}

// Both position and end are byte offsets into bytes; end is one past the element's last byte, or
// position itself when that already lies on a boundary.
struct ElementCase {
  const char* name;
  std::string bytes;
  size_t position;
  size_t end;
};

TEST(ElementEnd, FindsWhereTheSequenceOrCharacterAPositionFallsInEnds) {
  // In the cursor move the sequence fills offsets 0 to 7, so position 4 gives 8. The box character
  // fills 1 to 3, so 2 gives 4; its literal is split because the b would otherwise be read as
  // another hex digit. An unfinished sequence ends with the text, here at 6.
  const ElementCase cases[] = {
      {"at the start", "\x1b[H", 0, 0},
      {"between two sequences", "\x1b[H\x1b[2J", 3, 3},
      {"in a cursor move", "\x1b[12;34Hx", 4, 8},
      {"just after the ESC", "\x1b[0;1;37;44mx", 1, 12},
      {"in a two-byte sequence", "\x1bMx", 1, 2},
      {"in a sequence with an intermediate", "\x1b[3 qx", 3, 5},
      {"in a three-byte character",
       "a\xe2\x95\x90"
       "b",
       2, 4},
      {"in a string ended by BEL", "\x1b]12;red\x07x", 4, 9},
      {"in a string ended by ST", "\x1b]12;red\x1b\\x", 4, 10},
      {"in a sequence unfinished at the end", "ab\x1b[12", 4, 6},
      {"in plain text", "plain text", 5, 5},
  };
  for (const ElementCase& c : cases) EXPECT_EQ(ElementEnd(c.bytes, c.position), c.end) << c.name;
}

TEST(CsiNumbers, ReadTheParametersAsTheTerminalsSendThem) {
  struct Case {
    const char* name;
    std::string parameters;
    std::vector<int> numbers;
  };
  // An empty string gives no numbers, yet an empty field before a semicolon counts as 0. In 4:3;7
  // the part from the colon to the semicolon is skipped, which keeps 7 as the second number.
  const Case cases[] = {
      {"none", "", {}},
      {"one", "25", {25}},
      {"several in order", "1;5;200", {1, 5, 200}},
      {"an empty field is 0", ";5", {0, 5}},
      {"sub-parameters passed over", "4:3;7", {4, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(CsiNumbers(c.parameters), c.numbers) << c.name;
}

}  // namespace
}  // namespace mopkit
