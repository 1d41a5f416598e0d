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
    const size_t written = FormatCsi(std::span(buffer).first(c.room), parameters, 'H');
    EXPECT_EQ(written, c.written);
    if (written > 0) {
      EXPECT_EQ(std::string(buffer.data(), written), expected);
    }
    // Nothing is written past the room given.
    for (size_t i = c.room; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\0') << "at " << i;
  }
}

}  // namespace
}  // namespace mopkit
