/*
 * Raises a software interrupt on the installed machine with a copy of the caller's registers and
 * hands back what the handler left in them.
 */
#include "platform/program/interrupts.h"

#include "platform/pc/pc.h"

namespace mopkit {

namespace {

void Raise(uint8_t vector, const Registers& in, Registers& out, bool load_segments) {
  Registers cpu = in;
  cpu.flags = 0x0202;  // interrupts enabled, carry clear
  cpu.ds = kProgramDataSegment;
  cpu.es = kProgramDataSegment;
  if (load_segments) {
    // kKeepSegment leaves the program's data segment in place, for DS and ES separately.
    if (in.ds != kKeepSegment) cpu.ds = in.ds;
    if (in.es != kKeepSegment) cpu.es = in.es;
  }
  TheMachine().interrupt(vector, cpu);
  out = cpu;
}

}  // namespace

void CallInterrupt(uint8_t vector, const Registers& in, Registers& out) {
  Raise(vector, in, out, false);
}

void CallInterruptEx(uint8_t vector, const Registers& in, Registers& out) {
  Raise(vector, in, out, true);
}

}  // namespace mopkit
