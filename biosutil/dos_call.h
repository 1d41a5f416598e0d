#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/machine.h"
#include "platform/core/registers.h"

namespace mopkit {

// The program's data segment and the scratch blocks in it that the routines
// use to hand texts and buffers to DOS.
inline constexpr uint16_t kDataSegment = kProgramDataSegment;
inline constexpr uint16_t kScratchName = 0x0100;    // an ASCIIZ path, up to 256 bytes
inline constexpr uint16_t kScratchBuffer = 0x0200;  // a 64-byte directory buffer
inline constexpr uint16_t kScratchFind = 0x0300;    // a 43-byte find buffer

// Whether a text can be handed to DOS whole as an ASCIIZ name: it fits the
// program's name block and holds no NUL, which DOS would take for the end of
// a shorter name.
bool FitsNameBlock(std::string_view name);

// Hands the text to DOS as an ASCIIZ string in the program's name block with
// DS:DX pointing at it, and makes the int 21h call with the other registers
// as given; regs receives the result. A text that does not fit the block is
// refused without a call (false).
bool CallDosWithName(std::string_view name, Registers& regs);

// For the lifetime of one search call, DOS's disk transfer address points at
// the program's find block; it is read before and put back after.
class ScratchTransferArea {
 public:
  ScratchTransferArea();
  ~ScratchTransferArea();
  ScratchTransferArea(const ScratchTransferArea&) = delete;
  ScratchTransferArea& operator=(const ScratchTransferArea&) = delete;

 private:
  uint16_t kept_segment_ = 0;
  uint16_t kept_offset_ = 0;
};

}  // namespace mopkit
