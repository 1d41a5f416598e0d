#include "screen/screen_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/program/console.h"
#include "platform/program/hardware.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

constexpr int kCells = 80 * kScreenRows;
constexpr int16_t kFullScreen = kCells;
constexpr int16_t kSentinel = 0x5A5A;

struct Adapter {
  const char* name;
  VideoAdapter adapter;
};
const Adapter kAdapters[] = {{"colour", VideoAdapter::kColour},
                             {"monochrome", VideoAdapter::kMonochrome}};

// A cell as video memory holds it: the character low, the attribute high.
uint16_t Cell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | attribute << 8);
}

// The screen cell by cell, row by row from the top left.
std::vector<uint16_t> ScreenCells(const TestPc& pc) {
  std::vector<uint16_t> cells;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      cells.push_back(Cell(pc.char_at(row, column), pc.attr_at(row, column)));
    }
  }
  return cells;
}

// A picture in which every byte differs from its neighbours, characters and
// attributes alike.
std::vector<uint16_t> Picture(int seed) {
  std::vector<uint16_t> cells;
  for (int cell = 0; cell < kCells; ++cell) {
    cells.push_back(
        Cell(static_cast<uint8_t>(cell * 7 + seed), static_cast<uint8_t>(cell * 13 + 1)));
  }
  return cells;
}

void Paint(const TestPc& pc, const std::vector<uint16_t>& cells) {
  for (size_t cell = 0; cell < cells.size(); ++cell) {
    PokeWord(pc.machine.video_segment(), static_cast<uint16_t>(cell * 2), cells[cell]);
  }
}

// The first cell that differs, or nothing when all agree.
std::string FirstDifference(const std::vector<uint16_t>& actual,
                            const std::vector<uint16_t>& expected) {
  for (size_t cell = 0; cell < expected.size(); ++cell) {
    if (actual[cell] == expected[cell]) continue;
    char text[64];
    std::snprintf(text, sizeof text, "cell %zu: %04X instead of %04X", cell, actual[cell],
                  expected[cell]);
    return text;
  }
  return "";
}

// What a user might do to the screen between a save and a restore.
void ClearInWhiteOnBlue() {
  SetColours(kBrightWhite, kBlue);
  ClearScreen();
}

TEST(ScreenCopy, SaveAndRestoreCopyTheFirstUpperIndexCells) {
  struct Case {
    const char* name;
    int16_t upper;
    int copied;  // cells
  };
  const Case cases[] = {
      {"the whole screen, 0 to 2000", kFullScreen, kCells},
      {"upper index 0 copies nothing", 0, 0},
      {"a negative upper index is taken as 0", -5, 0},
      {"upper index 1, the first cell", 1, 1},
      {"upper index 80, the first row", 80, 80},
  };
  const uint16_t cleared = Cell(' ', static_cast<uint8_t>(Attribute(kBrightWhite, kBlue)));
  for (const Adapter& adapter : kAdapters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(adapter.name) + ": " + c.name);
      TestPc pc({.adapter = adapter.adapter});
      const std::vector<uint16_t> picture = Picture(3);
      Paint(pc, picture);
      ScreenBuffer buffer = ScreenBuffer::Allocate(c.upper).value();
      const int16_t upper = buffer.upper_index();
      buffer.set(upper, kSentinel);

      SaveScreen(buffer);
      for (int16_t cell = 0; cell < c.copied; ++cell) {
        ASSERT_EQ(static_cast<uint16_t>(buffer.at(cell)), picture[static_cast<size_t>(cell)])
            << "cell " << cell;
      }
      EXPECT_EQ(buffer.at(upper), kSentinel);

      ClearInWhiteOnBlue();
      RestoreScreen(buffer);
      std::vector<uint16_t> expected(kCells, cleared);
      std::copy_n(picture.begin(), c.copied, expected.begin());
      EXPECT_EQ(FirstDifference(ScreenCells(pc), expected), "");
      EXPECT_EQ(buffer.at(upper), kSentinel);
    }
  }
}

TEST(ScreenCopy, RestoreFromAnotherBufferShowsThatBuffersPicture) {
  for (const Adapter& adapter : kAdapters) {
    SCOPED_TRACE(adapter.name);
    TestPc pc({.adapter = adapter.adapter});
    const std::vector<uint16_t> first = Picture(1);
    const std::vector<uint16_t> second = Picture(2);
    ScreenBuffer one = ScreenBuffer::Allocate(kFullScreen).value();
    ScreenBuffer other = ScreenBuffer::Allocate(kFullScreen).value();

    Paint(pc, first);
    SaveScreen(one);
    Paint(pc, second);
    SaveScreen(other);

    RestoreScreen(one);
    EXPECT_EQ(FirstDifference(ScreenCells(pc), first), "");
    RestoreScreen(other);
    EXPECT_EQ(FirstDifference(ScreenCells(pc), second), "");
  }
}

TEST(ScreenCopy, BuffersAreSeparateBlocksOfConventionalMemory) {
  TestPc pc;
  ScreenBuffer one = ScreenBuffer::Allocate(kFullScreen).value();
  ScreenBuffer other = ScreenBuffer::Allocate(kFullScreen).value();
  for (const ScreenBuffer* buffer : {&one, &other}) {
    EXPECT_GE(buffer->segment(), kScreenBufferArena.first);
    EXPECT_LT(buffer->segment(), kScreenBufferArena.end);
    EXPECT_EQ(buffer->offset(), 0);
  }
  for (int16_t index = 0; index <= kFullScreen; ++index) one.set(index, -1);
  for (int16_t index = 0; index <= kFullScreen; ++index) {
    ASSERT_EQ(other.at(index), 0) << "element " << index;
  }
  // The elements are where the copy routines look for them.
  EXPECT_EQ(PeekWord(one.segment(), 2 * kFullScreen), 0xFFFF);
}

// The arena holds eight buffers of the largest size; a released block is
// handed out again, first fit, and comes back cleared.
TEST(ScreenCopy, TheArenaRunsOutAndReusesReleasedBlocks) {
  TestPc pc;
  constexpr int16_t kLargest = 32767;
  std::optional<ScreenBuffer> buffers[8];
  for (std::optional<ScreenBuffer>& buffer : buffers) {
    buffer.emplace(ScreenBuffer::Allocate(kLargest).value());
  }
  EXPECT_FALSE(ScreenBuffer::Allocate(1));

  const uint16_t third = buffers[2]->segment();
  buffers[2]->set(0, kSentinel);
  buffers[2].reset();
  ScreenBuffer small = ScreenBuffer::Allocate(1).value();
  EXPECT_EQ(small.segment(), third);
  EXPECT_EQ(small.at(0), 0);
  EXPECT_FALSE(ScreenBuffer::Allocate(kLargest));
}

// Each machine hands out blocks of its own memory: the next machine's first
// buffer starts the arena again, whatever the one before holds.
TEST(ScreenCopy, EachMachineHasItsOwnArena) {
  TestPc first;
  const ScreenBuffer held = ScreenBuffer::Allocate(kFullScreen).value();
  EXPECT_EQ(held.segment(), kScreenBufferArena.first);
  TestPc second;
  const ScreenBuffer next = ScreenBuffer::Allocate(kFullScreen).value();
  EXPECT_EQ(next.segment(), kScreenBufferArena.first);
}

TEST(FarCopy, CopiesTwiceTheWordCountIn16BitArithmetic) {
  struct Case {
    const char* name;
    int16_t word_count;
    int bytes;
  };
  const Case cases[] = {
      {"none", 0, 0},
      {"three words", 3, 6},
      {"-32768 doubles to 0", -32768, 0},
      {"-32767 doubles to 2", -32767, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    ScreenBuffer source = ScreenBuffer::Allocate(8).value();
    ScreenBuffer destination = ScreenBuffer::Allocate(8).value();
    for (int16_t index = 0; index <= 8; ++index) {
      source.set(index, static_cast<int16_t>(0x0101 * (index + 1)));
    }
    FarCopy(source.segment(), source.offset(), destination.segment(), destination.offset(),
            c.word_count);
    for (uint16_t byte = 0; byte < 18; ++byte) {
      const uint8_t expected = byte < c.bytes ? PeekByte(source.segment(), byte) : 0;
      EXPECT_EQ(PeekByte(destination.segment(), byte), expected) << "byte " << byte;
    }
  }
}

// Byte by byte from the lowest address up: with the destination one byte
// above the source, the first byte runs through the whole block.
TEST(FarCopy, CopiesUpwardOneByteAtATime) {
  TestPc pc;
  ScreenBuffer buffer = ScreenBuffer::Allocate(4).value();
  const uint16_t segment = buffer.segment();
  for (uint16_t byte = 0; byte < 8; ++byte) PokeByte(segment, byte, static_cast<uint8_t>(byte + 1));
  FarCopy(segment, 0, segment, 1, 3);
  std::vector<int> bytes;
  for (uint16_t byte = 0; byte < 8; ++byte) bytes.push_back(PeekByte(segment, byte));
  EXPECT_EQ(bytes, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 8}));
}

TEST(FarCopy, OffsetsWrapInsideTheirSegments) {
  TestPc pc;
  ScreenBuffer buffer = ScreenBuffer::Allocate(4).value();
  const uint16_t segment = buffer.segment();
  // One word from the end of the segment below the buffer reaches round to
  // that segment's own start, not into the buffer.
  const auto below = static_cast<uint16_t>(segment - 0x1000);
  PokeByte(below, 0xFFFF, 0xAB);
  PokeByte(below, 0x0000, 0xCD);
  FarCopy(below, 0xFFFF, segment, 0, 1);
  EXPECT_EQ(PeekByte(segment, 0), 0xAB);
  EXPECT_EQ(PeekByte(segment, 1), 0xCD);
}

}  // namespace
}  // namespace mopkit
