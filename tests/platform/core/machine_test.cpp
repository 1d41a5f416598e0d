/*
 * Exercises an emulated PC the way a DOS program would: memory by segment and offset, a hardware
 * port, the interrupt flag and software interrupts. A test first makes a TestPc; the free
 * functions such as PokeByte and CallInterrupt name no machine and act on that one. Results are
 * read back through the same functions, through `machine` for state such as the screen generation,
 * and through `host`, which records port reads, flag changes and interrupt calls in order.
 */
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/program/console.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

// Mask 0x30 keeps bits 4 and 5 of the BIOS equipment word at 0040:0010, which tell a program the
// initial video mode; both adapters must report 80 columns.
TEST(BiosDataArea, ColourAndMonochromeMachines) {
  struct Case {
    VideoAdapter adapter;
    uint16_t video_bits;
    uint16_t crt_port;
  };
  for (const Case& c :
       {Case{VideoAdapter::kColour, 0x20, 0x3D4}, Case{VideoAdapter::kMonochrome, 0x30, 0x3B4}}) {
    TestPc pc({.adapter = c.adapter});
    EXPECT_EQ(PeekWord(0x40, 0x10) & 0x30, c.video_bits);
    EXPECT_EQ(PeekWord(0x40, 0x4A), 80);
    EXPECT_EQ(PeekWord(0x40, 0x63), c.crt_port);
  }
}

TEST(Memory, AddressesWrapAtOneMegabyte) {
  TestPc pc;
  PokeByte(0xFFFF, 0x0010, 0xAB);  // FFFF:0010 is linear 0
  EXPECT_EQ(PeekByte(0x0000, 0x0000), 0xAB);
  // 1234:0005 is 12340h + 5 = 12345h, the same byte as 1000:2345. The low byte EFh lies there and
  // BEh one above.
  PokeWord(0x1234, 0x0005, 0xBEEF);
  EXPECT_EQ(PeekByte(0x1000, 0x2345), 0xEF);
  EXPECT_EQ(PeekByte(0x1000, 0x2346), 0xBE);
}

// The terminal skips presenting a screen whose generation has not moved, so
// every way of changing what it shows must move it, and nothing else may.
TEST(ScreenGeneration, MovesOnEveryChangeToTheShownPageOrTheCursor) {
  struct Case {
    const char* name;
    VideoAdapter adapter;
    std::function<void()> action;
    bool changes;
  };
  // Static storage lets the lambda that copies it go without a capture.
  static constexpr std::array<uint8_t, 3> kBlock{'a', 0x1F, 'b'};
  // Both ends of the page are tried: byte kVideoPageBytes - 1 is still shown, byte kVideoPageBytes
  // is not. B000:8000 is B0000h + 8000h = B8000h, the colour page's first byte, so the linear
  // address must decide and not the segment.
  const Case cases[] = {
      {"console text", VideoAdapter::kColour, [] { WriteText("x"); }, true},
      {"clear screen", VideoAdapter::kColour, [] { ClearScreen(); }, true},
      {"cursor move", VideoAdapter::kColour, [] { PlaceCursor(5, 9); }, true},
      {"cursor shape", VideoAdapter::kColour, [] { PlaceCursor(1, 1, true, 0, 7); }, true},
      {"byte at the page's start", VideoAdapter::kColour, [] { PokeByte(0xB800, 0, 'z'); }, true},
      {"attribute of the last cell", VideoAdapter::kColour,
       [] { PokeByte(0xB800, kVideoPageBytes - 1, 0x4E); }, true},
      {"block copy into the page", VideoAdapter::kColour, [] { PokeBlock(0xB800, 160, kBlock); },
       true},
      {"the same place by another segment", VideoAdapter::kColour,
       [] { PokeByte(0xB000, 0x8000, 'z'); }, true},
      {"monochrome page", VideoAdapter::kMonochrome, [] { PokeWord(0xB000, 320, 0x0741); }, true},
      {"past the shown page", VideoAdapter::kColour, [] { PokeByte(0xB800, kVideoPageBytes, 'z'); },
       false},
      {"the other adapter's memory", VideoAdapter::kMonochrome, [] { PokeByte(0xB800, 0, 'z'); },
       false},
      {"program data", VideoAdapter::kColour, [] { PokeAsciiz(0x1000, 0, "data"); }, false},
      {"reading the screen", VideoAdapter::kColour,
       [] {
         std::array<uint8_t, 8> cells{};
         PeekBlock(0xB800, 0, cells);
         (void)CellAttribute(1, 1);
       },
       false},
      {"colours only", VideoAdapter::kColour, [] { SetColours(14, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc({.adapter = c.adapter});
    // Taken after construction, so the number a new machine starts from does not matter. A move by
    // more than one passes as well.
    const uint64_t before = pc.machine.screen_generation();
    c.action();
    EXPECT_EQ(pc.machine.screen_generation() != before, c.changes);
  }
}

// Programs wait on bit 0 of this port for either state, so it has to differ between two reads in a
// row. Which state comes first is left open.
TEST(CrtStatusPort, RetraceBitTogglesAndReadsAreRecorded) {
  TestPc pc;
  const uint8_t first = ReadPort(0x3DA) & 1;
  const uint8_t second = ReadPort(0x3DA) & 1;
  EXPECT_NE(first, second);
  EXPECT_EQ(pc.host.port_reads, (std::vector<uint16_t>{0x3DA, 0x3DA}));
}

TEST(InterruptFlag, ChangesAreRecorded) {
  TestPc pc;
  DisableInterrupts();
  EXPECT_FALSE(pc.machine.interrupts_enabled());
  EnableInterrupts();
  EXPECT_TRUE(pc.machine.interrupts_enabled());
  EXPECT_EQ(pc.host.interrupt_flags, (std::vector<bool>{false, true}));
}

TEST(InterruptCall, PlainFormUsesTheDataSegmentAndExtendedFormLoadsSegments) {
  TestPc pc;
  Registers seen;
  // Copies the registers before changing them: `seen` is what the handler was given, `out` what it
  // left behind.
  pc.machine.set_interrupt_handler(0x60, [&](Registers& cpu) {
    seen = cpu;
    cpu.bx = 0x1111;
    cpu.es = 0x2222;
    SetCarry(cpu, true);
  });
  Registers in;
  in.ax = 0x0102;
  in.ds = 0x5555;
  Registers out;
  CallInterrupt(0x60, in, out);
  EXPECT_EQ(seen.ax, 0x0102);
  EXPECT_EQ(seen.ds, kProgramDataSegment);  // the plain form ignores DS
  EXPECT_EQ(out.bx, 0x1111);
  EXPECT_EQ(out.es, 0x2222);
  EXPECT_TRUE(Carry(out));

  // DS in `in` is still 5555h, and this form passes it on.
  CallInterruptEx(0x60, in, out);
  EXPECT_EQ(seen.ds, 0x5555);
  // kKeepSegment in DS asks for no load, so the handler sees the program's data segment again,
  // while ES is loaded with the value given.
  in.ds = kKeepSegment;
  in.es = 0x3333;
  CallInterruptEx(0x60, in, out);
  EXPECT_EQ(seen.ds, kProgramDataSegment);
  EXPECT_EQ(seen.es, 0x3333);
  ASSERT_EQ(pc.host.interrupt_calls.size(), 3u);
  EXPECT_EQ(pc.host.interrupt_calls[0].vector, 0x60);
}

TEST(InterruptCall, UnknownDosFunctionFailsWithCarry) {
  TestPc pc;
  Registers in;
  in.ax = 0xEE00;
  Registers out;
  CallInterrupt(0x21, in, out);
  EXPECT_TRUE(Carry(out));
}

// AH is the high byte of AX: 4200h reaches the handler for 42h, 4300h does not, so the count stays
// at 1. AX is set again because `regs` also receives the first call's results.
TEST(InterruptCall, FunctionHandlersDispatchOnAh) {
  TestPc pc;
  int called = 0;
  pc.machine.set_function_handler(0x10, 0x42, [&](Registers&) { ++called; });
  Registers regs;
  regs.ax = 0x4200;
  CallInterrupt(0x10, regs, regs);
  regs.ax = 0x4300;
  CallInterrupt(0x10, regs, regs);
  EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace mopkit
