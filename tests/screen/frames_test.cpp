#include "screen/frames.h"

#include <gtest/gtest.h>

#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"

namespace mopkit {
namespace {

std::string Times(int count, char c) { return std::string(static_cast<size_t>(count), c); }

TEST(DrawBox, DoubleFrameOfTheBanner) {
  TestPc pc;
  DrawBox(8, 10, 14, 70, 1, 7, 0, "");
  EXPECT_EQ(pc.row_text(8, 10, 70), "\xC9" + Times(59, '\xCD') + "\xBB");
  for (int row = 9; row <= 13; ++row) {
    EXPECT_EQ(pc.row_text(row, 10, 70), "\xBA" + Times(59, ' ') + "\xBA") << "row " << row;
  }
  EXPECT_EQ(pc.row_text(14, 10, 70), "\xC8" + Times(59, '\xCD') + "\xBC");
  for (int row = 8; row <= 14; ++row) EXPECT_EQ(pc.row_attrs(row, 10, 70), Times(61, 7));
  EXPECT_EQ(pc.row_text(8, 1, 9), Times(9, ' '));
}

TEST(DrawBox, StylesPickTheirCharacterSets) {
  struct Case {
    int16_t style;
    std::string top, middle, bottom;
  };
  const Case cases[] = {
      {1, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
      {2, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
      {4, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TestPc pc;
    DrawBox(2, 2, 4, 4, c.style, 15, 1, "");
    EXPECT_EQ(pc.row_text(2, 2, 4), c.top);
    EXPECT_EQ(pc.row_text(3, 2, 4), c.middle);
    EXPECT_EQ(pc.row_text(4, 2, 4), c.bottom);
    EXPECT_EQ(pc.attr_at(3, 3), 0x1F);
  }
}

TEST(DrawBox, TitleOverwritesTopBorderFromLeftPlusThree) {
  TestPc pc;
  DrawBox(8, 10, 14, 70, 1, 7, 0, "[ Notice ]");
  EXPECT_EQ(pc.row_text(8, 10, 24), "\xC9\xCD\xCD[ Notice ]\xCD\xCD");
  EXPECT_EQ(pc.attr_at(8, 13), 7);
}

TEST(DrawBox, StyleZeroOnlyClearsEvenWithATitle) {
  TestPc pc;
  for (int16_t row = 4; row <= 7; ++row) FastWrite(std::string(10, 'x'), row, 1, 7);
  DrawBox(5, 3, 6, 4, 0, 7, 1, "Title");
  EXPECT_EQ(pc.row_text(4, 1, 10), "xxxxxxxxxx");
  EXPECT_EQ(pc.row_text(5, 1, 10), "xx  xxxxxx");
  EXPECT_EQ(pc.row_text(6, 1, 10), "xx  xxxxxx");
  EXPECT_EQ(pc.row_text(7, 1, 10), "xxxxxxxxxx");
  EXPECT_EQ(pc.attr_at(5, 3), 0x17);
}

TEST(DrawBox, ShadowFallsLeftAndBelow) {
  TestPc pc;
  for (int16_t row = 1; row <= 10; ++row) FastWrite(std::string(20, '.'), row, 1, 0x1E);
  DrawBox(3, 5, 6, 12, 5, 7, 0, "");
  EXPECT_EQ(pc.row_text(3, 5, 12), "\xC9" + Times(6, '\xCD') + "\xBB");  // style 1 frame
  EXPECT_EQ(pc.char_at(3, 4), '.');                                      // no shadow beside the top
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(pc.char_at(row, 4), ' ');
    EXPECT_EQ(pc.attr_at(row, 4), 0);
  }
  EXPECT_EQ(pc.row_text(7, 4, 10), Times(7, ' '));  // columns left-1 .. right-2
  EXPECT_EQ(pc.row_attrs(7, 4, 10), Times(7, 0));
  EXPECT_EQ(pc.char_at(7, 11), '.');  // right-1 on the row below stays
  EXPECT_EQ(pc.attr_at(7, 11), 0x1E);
}

TEST(DrawBox, TwoColumnsWide) {
  TestPc pc;
  DrawBox(1, 1, 3, 2, 4, 7, 0, "");
  EXPECT_EQ(pc.row_text(1, 1, 2), "\xDA\xBF");
  EXPECT_EQ(pc.row_text(2, 1, 2), "\xB3\xB3");
  EXPECT_EQ(pc.row_text(3, 1, 2), "\xC0\xD9");
}

TEST(DrawDivider, HorizontalRuleJoinsTheFrameSides) {
  TestPc pc;
  DrawBox(8, 10, 14, 70, 1, 7, 0, "");
  DrawDivider(10, 10, 10, 70, 1, 7, 0);
  EXPECT_EQ(pc.row_text(10, 10, 70), "\xCC" + Times(59, '\xCD') + "\xB9");
  EXPECT_EQ(pc.row_attrs(10, 10, 70), Times(61, 7));
}

TEST(DrawDivider, VerticalRule) {
  TestPc pc;
  DrawDivider(3, 40, 20, 40, 8, 7, 0);
  EXPECT_EQ(pc.char_at(3, 40), 0xC2);
  for (int row = 4; row <= 19; ++row) EXPECT_EQ(pc.char_at(row, 40), 0xB3) << row;
  EXPECT_EQ(pc.char_at(20, 40), 0xC1);
  EXPECT_EQ(pc.char_at(21, 40), ' ');
}

TEST(DrawDivider, EndsAndLineOfEveryStyle) {
  struct Case {
    int16_t style;
    std::string ends_and_line;  // first end, line, last end
  };
  const Case cases[] = {{1, "\xCC\xCD\xB9"}, {2, "\xC6\xCD\xB5"}, {3, "\xC7\xC4\xB6"},
                        {4, "\xC3\xC4\xB4"}, {5, "\xCB\xBA\xCA"}, {6, "\xD2\xBA\xD0"},
                        {7, "\xD1\xB3\xCF"}, {8, "\xC2\xB3\xC1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TestPc pc;
    DrawDivider(5, 5, c.style < 5 ? 5 : 7, c.style < 5 ? 7 : 5, c.style, 7, 0);
    const std::string drawn = c.style < 5 ? pc.row_text(5, 5, 7)
                                          : std::string{static_cast<char>(pc.char_at(5, 5)),
                                                        static_cast<char>(pc.char_at(6, 5)),
                                                        static_cast<char>(pc.char_at(7, 5))};
    EXPECT_EQ(drawn, c.ends_and_line);
  }
}

}  // namespace
}  // namespace mopkit
