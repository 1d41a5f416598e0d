#include "biosutil/dos_call.h"

#include <algorithm>

#include "platform/hardware.h"
#include "platform/interrupts.h"

namespace mopkit {

namespace {

constexpr size_t kNameBlockSize = 256;

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return upper;
}

bool FitsNameBlock(std::string_view name) {
  return name.size() < kNameBlockSize && name.find('\0') == std::string_view::npos;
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

ScratchTransferArea::~ScratchTransferArea() {
  Registers regs;
  regs.ax = 0x1A00;
  regs.dx = kept_offset_;
  regs.ds = kept_segment_;
  regs.es = kKeepSegment;
  CallInterruptEx(0x21, regs, regs);
}

}  // namespace mopkit
