#pragma once

#include <cstdint>

namespace mopkit {

// The register record of the interrupt-call facility, fields in the order the
// program's routines know them. A caller starts from all zeros.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t bp = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t flags = 0;
  uint16_t ds = 0;
  uint16_t es = 0;

  bool operator==(const Registers&) const = default;
};

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
// In the extended form a segment field of FFFFh leaves that register as it is.
inline constexpr uint16_t kKeepSegment = 0xFFFF;

constexpr uint8_t HighByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint8_t LowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
constexpr uint16_t JoinBytes(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}
inline void SetHighByte(uint16_t& word, uint8_t value) { word = JoinBytes(value, LowByte(word)); }
inline void SetLowByte(uint16_t& word, uint8_t value) { word = JoinBytes(HighByte(word), value); }
inline void SetCarry(Registers& regs, bool on) {
  regs.flags = on ? (regs.flags | kCarryFlag) : (regs.flags & ~kCarryFlag);
}
inline bool Carry(const Registers& regs) { return (regs.flags & kCarryFlag) != 0; }

}  // namespace mopkit
