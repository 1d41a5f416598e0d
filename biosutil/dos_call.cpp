#include "biosutil/dos_call.h"

#include "platform/dos/dos_record.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"

namespace mopkit {

// A name that fits the block never runs into the block after it.
static_assert(kScratchName + dos::kNameBlockSize <= kScratchBuffer);

bool FitsNameBlock(std::string_view name) {
  // The strict comparison leaves a byte for the closing NUL.
  return name.size() < dos::kNameBlockSize && name.find('\0') == std::string_view::npos;
}

bool CallDosWithName(std::string_view name, Registers& regs) {
  if (!FitsNameBlock(name)) return false;
  PokeAsciiz(kDataSegment, kScratchName, name);
  regs.dx = kScratchName;
  CallInterrupt(0x21, regs, regs);
  return true;
}

ScratchTransferArea::ScratchTransferArea() {
  Registers regs;
  regs.ax = 0x2F00;
  CallInterrupt(0x21, regs, regs);
  kept_segment_ = regs.es;
  kept_offset_ = regs.bx;
  Registers set;
  set.ax = 0x1A00;
  set.dx = kScratchFind;
  CallInterrupt(0x21, set, set);
}

// Function 1Ah takes its address in DS:DX, so the kept segment must go back along with the offset.
ScratchTransferArea::~ScratchTransferArea() {
  Registers regs;
  regs.ax = 0x1A00;
  regs.dx = kept_offset_;
  regs.ds = kept_segment_;
  regs.es = kKeepSegment;
  CallInterruptEx(0x21, regs, regs);
}

}  // namespace mopkit
