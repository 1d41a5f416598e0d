/*
 * Scrolls text windows through interrupt 10h, functions 06h (up) and 07h (down), and checks what
 * is left in video memory. Each test first writes a letter pattern straight into that memory, so
 * that a cell's letter tells which row it came from, then makes the call and reads the rows back.
 * Characters and attributes are compared apart, since a scroll must move both and blank the freed
 * lines with the attribute it was given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program/interrupts.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

// Row r holds the letter 'A' + r - 1 in every cell, with that same code as its
// attribute, so that the attribute grid reads like the text grid wherever a
// cell was moved and not blanked.
void FillRowsWithLetters(TestPc& pc) {
  Memory& memory = pc.machine.memory();
  // Asking the machine for the segment lets the same fill serve the colour and the monochrome
  // adapter.
  const uint16_t segment = pc.machine.video_segment();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // A cell is two bytes, character then attribute: row 2, column 3 is at (80 + 2) * 2 = 164.
      const auto offset = static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2);
      const auto letter = static_cast<uint8_t>('A' + row - 1);
      memory.write8(segment, offset, letter);
      memory.write8(segment, static_cast<uint16_t>(offset + 1), letter);
    }
  }
}

std::vector<std::string> TextGrid(const TestPc& pc, int rows, int columns) {
  std::vector<std::string> grid;
  for (int row = 1; row <= rows; ++row) grid.push_back(pc.row_text(row, 1, columns));
  return grid;
}

// Attributes are read as characters, so a moved cell shows its row's letter and a blanked one the
// '.' given in the call.
std::vector<std::string> AttributeGrid(const TestPc& pc, int rows, int columns) {
  std::vector<std::string> grid;
  for (int row = 1; row <= rows; ++row) grid.push_back(pc.row_attrs(row, 1, columns));
  return grid;
}

// The window of every case: rows 2-5 and columns 3-6 on the screen (1-based),
// blanked lines in attribute '.'.
Registers ScrollCall(uint8_t function, uint8_t lines) {
  Registers regs;
  regs.ax = JoinBytes(function, lines);
  regs.bx = JoinBytes('.', 0);
  // The registers count from 0, row in the high byte and column in the low one: (1, 2) is row 2,
  // column 3, and (4, 5) is row 5, column 6.
  regs.cx = JoinBytes(1, 2);
  regs.dx = JoinBytes(4, 5);
  return regs;
}

TEST(BiosScroll, MovesOnlyTheWindowAndBlanksTheFreedLines) {
  struct Case {
    const char* name;
    uint8_t function;
    uint8_t lines;
    std::vector<std::string> text;
    std::vector<std::string> attributes;
  };
  // The six rows and eight columns compared take in a border around the window, which must keep
  // its letters. Up one, row 2 receives the C's of row 3 and row 5 is blanked. A count of zero, or
  // of nine in a window of four rows, blanks all of it.
  const Case cases[] = {
      {"up one",
       0x06,
       1,
       {"AAAAAAAA", "BBCCCCBB", "CCDDDDCC", "DDEEEEDD", "EE    EE", "FFFFFFFF"},
       {"AAAAAAAA", "BBCCCCBB", "CCDDDDCC", "DDEEEEDD", "EE....EE", "FFFFFFFF"}},
      {"up two",
       0x06,
       2,
       {"AAAAAAAA", "BBDDDDBB", "CCEEEECC", "DD    DD", "EE    EE", "FFFFFFFF"},
       {"AAAAAAAA", "BBDDDDBB", "CCEEEECC", "DD....DD", "EE....EE", "FFFFFFFF"}},
      {"down one",
       0x07,
       1,
       {"AAAAAAAA", "BB    BB", "CCBBBBCC", "DDCCCCDD", "EEDDDDEE", "FFFFFFFF"},
       {"AAAAAAAA", "BB....BB", "CCBBBBCC", "DDCCCCDD", "EEDDDDEE", "FFFFFFFF"}},
      {"zero lines blank the window",
       0x06,
       0,
       {"AAAAAAAA", "BB    BB", "CC    CC", "DD    DD", "EE    EE", "FFFFFFFF"},
       {"AAAAAAAA", "BB....BB", "CC....CC", "DD....DD", "EE....EE", "FFFFFFFF"}},
      {"more lines than the window has blank it",
       0x07,
       9,
       {"AAAAAAAA", "BB    BB", "CC    CC", "DD    DD", "EE    EE", "FFFFFFFF"},
       {"AAAAAAAA", "BB....BB", "CC....CC", "DD....DD", "EE....EE", "FFFFFFFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so that no scroll starts from the result of another.
    TestPc pc;
    FillRowsWithLetters(pc);
    Registers regs = ScrollCall(c.function, c.lines);
    CallInterrupt(0x10, regs, regs);
    EXPECT_EQ(TextGrid(pc, 6, 8), c.text);
    EXPECT_EQ(AttributeGrid(pc, 6, 8), c.attributes);
  }
}

TEST(BiosScroll, CornersBeyondTheScreenStopAtItsEdge) {
  TestPc pc;
  FillRowsWithLetters(pc);
  Registers regs;
  regs.ax = 0x0601;
  regs.bx = 0x0700;
  regs.dx = 0xFFFF;  // row 255, column 255
  CallInterrupt(0x10, regs, regs);
  // Everything moves up a line: row 1 gets the B's of row 2, row 24 the Y's of row 25.
  EXPECT_EQ(pc.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(pc.row_text(24), std::string(80, 'Y'));
  EXPECT_EQ(pc.row_text(25), std::string(80, ' '));
  // The last cell takes bytes 3998 and 3999, as 25 * 80 * 2 = 4000, which makes 4000 the first
  // offset beyond the screen.
  EXPECT_EQ(pc.attr_at(25, 80), 0x07);
  // Nothing was written past the last cell of the screen.
  EXPECT_EQ(pc.machine.memory().read8(pc.machine.video_segment(), 4000), 0);
}

TEST(BiosScroll, WorksInTheMonochromeAdaptersMemory) {
  TestPc pc(MachineConfig{.adapter = VideoAdapter::kMonochrome});
  FillRowsWithLetters(pc);
  Registers regs = ScrollCall(0x06, 1);
  CallInterrupt(0x10, regs, regs);
  EXPECT_EQ(pc.row_text(2, 1, 8), "BBCCCCBB");
  EXPECT_EQ(pc.row_text(5, 1, 8), "EE    EE");
}

}  // namespace
}  // namespace mopkit
