/*
 * Drives the console, clock, speaker and keyboard calls of a program against a TestPc and checks
 * the screen cells, the cursor and what its host recorded. The calls name no machine, so each test
 * sets up its TestPc first. The earlier tests run the program's calls on the test's own thread,
 * with keys queued in advance. The TestHostThread ones run the program on a second thread: press
 * hands it a key, and wait_for_poll or wait_for_end tells when the test may look at the outcome.
 */
#include "platform/program/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

TEST(Console, WriteTextUsesCurrentColoursAndLeavesCursorAfterText) {
  TestPc pc;
  SetColours(15, 1);
  PlaceCursor(3, 5);
  WriteText("AB");
  EXPECT_EQ(pc.row_text(3, 5, 6), "AB");
  // An attribute is background * 16 + foreground, so 15 on 1 is 0x1F.
  EXPECT_EQ(pc.attr_at(3, 5), 0x1F);
  EXPECT_EQ(pc.machine.cursor().row, 3);
  EXPECT_EQ(pc.machine.cursor().column, 7);
}

TEST(Console, EveryByteIsStoredAsItsGlyph) {
  TestPc pc;
  PlaceCursor(1, 1);
  // Several of these bytes are control codes, such as backspace, CR, LF and bell. Each must fill
  // one cell and move the cursor by one, which leaves it at column 8.
  WriteText(std::string("\x08\x12\x18\x19\x0D\x0A\x07", 7));
  EXPECT_EQ(pc.row_text(1, 1, 7), std::string("\x08\x12\x18\x19\x0D\x0A\x07", 7));
  EXPECT_EQ(pc.machine.cursor().column, 8);
}

TEST(Console, TextPastColumn80GoesOnInTheNextRow) {
  TestPc pc;
  PlaceCursor(4, 79);
  WriteText("XYZ");
  EXPECT_EQ(pc.row_text(4, 79, 80), "XY");
  EXPECT_EQ(pc.char_at(5, 1), 'Z');
  EXPECT_EQ(pc.machine.cursor().row, 5);
  EXPECT_EQ(pc.machine.cursor().column, 2);
}

TEST(Console, PastTheLastCellTheScreenScrollsUp) {
  TestPc pc;
  PlaceCursor(2, 1);
  WriteText("second");
  SetColours(7, 4);
  // From the last cell, A fits and B does not. The screen moves up one row, so A ends in row 24, B
  // starts row 25 and the text of row 2 moves to row 1.
  PlaceCursor(25, 80);
  WriteText("AB");
  EXPECT_EQ(pc.row_text(1, 1, 6), "second");
  EXPECT_EQ(pc.char_at(24, 80), 'A');
  EXPECT_EQ(pc.char_at(25, 1), 'B');
  EXPECT_EQ(pc.attr_at(25, 2), 0x47);  // the freed line takes the current colours
}

TEST(Console, WriteLineEndsAtColumnOneOfTheNextRow) {
  TestPc pc;
  PlaceCursor(7, 10);
  WriteLine("hi");
  EXPECT_EQ(pc.machine.cursor().row, 8);
  EXPECT_EQ(pc.machine.cursor().column, 1);
}

TEST(Console, ClearScreenUsesCurrentColoursAndHomesCursor) {
  TestPc pc;
  PlaceCursor(9, 9);
  WriteText("junk");
  SetColours(15, 0);
  ClearScreen();
  // The top, the row written to and the bottom stand for the whole screen; column 80 shows that
  // the colours reach the edge.
  for (int row : {1, 9, 25}) {
    EXPECT_EQ(pc.row_text(row), std::string(80, ' '));
    EXPECT_EQ(pc.attr_at(row, 80), 0x0F);
  }
  EXPECT_EQ(pc.machine.cursor().row, 1);
  EXPECT_EQ(pc.machine.cursor().column, 1);
}

TEST(Console, PlaceCursorWithShape) {
  TestPc pc;
  PlaceCursor(5, 6, true, 1, 7);
  const CursorState& cursor = pc.machine.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.start_line, 1);
  EXPECT_EQ(cursor.end_line, 7);
  PlaceCursor(6, 6);  // the short form keeps visibility and shape
  EXPECT_TRUE(pc.machine.cursor().visible);
}

TEST(Console, CellAttributeReadsTheScreen) {
  TestPc pc;
  SetColours(14, 2);
  PlaceCursor(10, 20);
  WriteText("x");
  EXPECT_EQ(CellAttribute(10, 20), 0x2E);
}

TEST(Clock, TimeOfDayStepsInTicksAndRestartsAtMidnight) {
  TestPc pc;
  // A tenth of a second before midnight, as a day has 86400 seconds. A clock tick is about 0.055
  // seconds, so midnight is under two ticks away.
  pc.host.set_time(86399.9);
  const float before = TimeOfDay();
  EXPECT_GT(before, 86399.0F);
  EXPECT_LT(before, 86400.0F);
  float after = before;
  // Nothing else here moves the clock, so the readings themselves must carry it past midnight. The
  // limit of five ends the loop if it never wraps.
  for (int i = 0; i < 5 && after >= before; ++i) after = TimeOfDay();
  EXPECT_LT(after, 1.0F);
}

TEST(CommandTail, LeadingBlanksRemovedAndUpperCased) {
  // Only the leading blanks go; the one between the words stays.
  TestPc pc({.command_tail = "   qWk rest"});
  EXPECT_EQ(CommandTail(), "QWK REST");
}

TEST(Speaker, TonesAreRecordedAndTakeTheirTime) {
  TestPc pc;
  const uint32_t start = pc.host.ticks();
  // The length is in clock ticks: 2.0 moves the tick count on by 2.
  Tone(440, 2.0F);
  EXPECT_EQ(pc.host.tones, (std::vector<ToneRecord>{{440, 2.0F}}));
  EXPECT_EQ(pc.host.ticks(), start + 2);
}

TEST(Keyboard, ScriptedKeysComeOutInOrder) {
  TestPc pc;
  pc.host.queue_key("a");
  pc.host.queue_key(std::string(kKeyUp));
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), kKeyUp);
  // With no key left, PollKey returns an empty string at once and does not wait.
  EXPECT_EQ(PollKey(), "");
}

TEST(Keyboard, TheWaitingReadTakesScriptedKeysAndEndsTheProgramWithoutThem) {
  TestPc pc;
  pc.host.queue_key("a");
  pc.host.queue_key(std::string(kKeyUp));
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_EQ(WaitKey(), kKeyUp);
  // Nothing could press a key in a run without a thread: waiting would hang.
  EXPECT_THROW(WaitKey(), ProgramEnded);
}

TEST(TestHostThread, TheWaitingReadEndsOnlyWithAPressedKey) {
  TestPc pc;
  std::vector<PcKey> got;
  // Atomic because the test reads it while the program's thread may still be running. `got` has no
  // such protection and may be read only while the program waits or has ended.
  std::atomic<int> keys_taken = 0;
  pc.host.start([&] {
    for (;;) {
      const PcKey key = WaitKey();
      // The loop has no other way out, so "q" is how the test ends the program, and it never
      // reaches `got`.
      if (key == "q") EndProgram();
      got.push_back(key);
      ++keys_taken;
    }
  });
  ASSERT_TRUE(pc.host.wait_for_poll());
  // The clock moving on or time passing does not end it.
  pc.host.set_time(3600.0);
  // Gives a read that woke wrongly the time to show itself before the checks.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(keys_taken, 0);
  EXPECT_FALSE(pc.host.ended());
  pc.host.press(std::string(kKeyUp));
  // Waiting again for a key means the last one has been dealt with, so `got` can be read.
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(got, std::vector{PcKey(kKeyUp)});
  pc.host.press("q");
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_TRUE(pc.host.program_ended);
}

TEST(TestHostThread, ProgramWaitsAtEveryPollForTheNextKey) {
  TestPc pc;
  std::string got;
  pc.host.start([&] {
    for (;;) {
      const std::string key = PollKey();
      if (key == "q") EndProgram();
      // PollKey may return an empty string, and adding that changes nothing.
      got += key;
    }
  });
  ASSERT_TRUE(pc.host.wait_for_poll());
  pc.host.press("x");
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(got, "x");
  pc.host.press("q");
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_TRUE(pc.host.program_ended);
}

// A test that gives up on its program (a failed assertion) must not leave it
// running on a machine that is gone.
TEST(TestHostThread, AProgramStillRunningWhenTheTestEndsIsStopped) {
  struct Case {
    const char* name;
    // None of these programs returns, so only the host can stop them, wherever they happen to be.
    std::function<void()> program;
  };
  const Case cases[] = {
      {"waiting on the clock",
       [] {
         for (;;) TimeOfDay();
       }},
      {"waiting for a key",
       [] {
         for (;;) PollKey();
       }},
      {"in the waiting read",
       [] {
         for (;;) WaitKey();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the block so that it outlives the program's thread, which writes to it by
    // reference.
    std::atomic<bool> running = false;
    {
      TestPc pc;
      // The loop after this call waits until the program has begun; otherwise the machine could go
      // before there was a running program to stop.
      pc.host.start([&] {
        running = true;
        c.program();
      });
      while (!running) std::this_thread::yield();
    }  // the machine goes here, and with it the program
  }
}

}  // namespace
}  // namespace mopkit
