/*
 * Checks which segments a machine's paragraph allocator hands out, when it refuses, and what a
 * release makes available again. Requests go to the machine installed at the time, which
 * constructing a TestPc sets, so each test starts with one whose free memory is whole. Expected
 * segments are offsets from the start of that memory.
 */
#include "platform/program/hardware.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

// The end is exclusive, so the difference is the full count of paragraphs.
constexpr auto kFreeParagraphs = static_cast<uint16_t>(kFreeMemory.end - kFreeMemory.first);

TEST(AllocateParagraphs, GivesWhatTheFreeMemoryHoldsAndRefusesMore) {
  struct Case {
    const char* name;
    uint16_t paragraphs;
    bool given;
  };
  const Case cases[] = {
      {"one paragraph", 1, true},
      {"the whole free memory", kFreeParagraphs, true},
      {"one paragraph more than there is", kFreeParagraphs + 1, false},
      {"the most a request can ask", 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each case, or the paragraph given to the first would make the
    // whole-memory request fail.
    TestPc pc;
    const std::optional<ParagraphBlock> block = AllocateParagraphs(c.paragraphs);
    ASSERT_EQ(block.has_value(), c.given);
    if (block) {
      EXPECT_EQ(block->segment, kFreeMemory.first);
    }
  }
}

// First fit: a block goes into the lowest gap that holds it, past one too small.
TEST(AllocateParagraphs, EachBlockGoesIntoTheLowestGapThatHoldsIt) {
  TestPc pc;
  const uint16_t first = kFreeMemory.first;
  EXPECT_EQ(AllocateParagraphs(0x100).value().segment, first);
  const ParagraphBlock middle = AllocateParagraphs(0x100).value();
  EXPECT_EQ(middle.segment, first + 0x100);
  EXPECT_EQ(AllocateParagraphs(0x100).value().segment, first + 0x200);

  ReleaseParagraphs(middle);
  // One paragraph too big for the 0x100 gap at first + 0x100, so it lands after the third block.
  EXPECT_EQ(AllocateParagraphs(0x101).value().segment, first + 0x300);
  EXPECT_EQ(AllocateParagraphs(0x80).value().segment, first + 0x100);
  // The two 0x80 blocks fill the gap exactly: 0x100 + 0x80 = 0x180.
  EXPECT_EQ(AllocateParagraphs(0x80).value().segment, first + 0x180);
}

TEST(ReleaseParagraphs, WhatWasReleasedIsGivenAgain) {
  TestPc pc;
  const ParagraphBlock everything = AllocateParagraphs(kFreeParagraphs).value();
  EXPECT_FALSE(AllocateParagraphs(1));
  ReleaseParagraphs(everything);
  EXPECT_EQ(AllocateParagraphs(kFreeParagraphs).value().segment, kFreeMemory.first);
}

// A block released while another machine is installed goes back to its own
// machine and frees nothing of the other's, though they share its segment.
TEST(ReleaseParagraphs, TheBlockGoesBackToTheMachineThatGaveIt) {
  TestPc first;
  const ParagraphBlock everything = AllocateParagraphs(kFreeParagraphs).value();
  TestPc second;
  EXPECT_EQ(AllocateParagraphs(1).value().segment, kFreeMemory.first);

  ReleaseParagraphs(everything);
  // The second machine's own paragraph is still held; a release applied here would have given the
  // first segment again.
  EXPECT_EQ(AllocateParagraphs(1).value().segment, kFreeMemory.first + 1);
  InstallMachine(&first.assembled);
  // Succeeds only if the release reached this machine, since the block covered all its memory.
  EXPECT_EQ(AllocateParagraphs(kFreeParagraphs).value().segment, kFreeMemory.first);
}

}  // namespace
}  // namespace mopkit
