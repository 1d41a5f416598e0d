/*
 * Moves words, blocks and NUL-terminated strings through emulated memory. Writes all go through
 * write8, which keeps the watched-write count right. Offsets are cut to 16 bits, so a run past
 * FFFFh continues at offset 0 of its segment.
 */
#include "platform/core/memory.h"

#include <algorithm>

namespace mopkit {

// Low byte first: 34h at offset FFFFh and 12h at offset 0 give 1234h.
uint16_t Memory::read16(uint16_t segment, uint16_t offset) const {
  return static_cast<uint16_t>(read8(segment, offset) |
                               (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void Memory::write16(uint16_t segment, uint16_t offset, uint16_t value) {
  write8(segment, offset, static_cast<uint8_t>(value & 0xFF));
  write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Memory::read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) const {
  const uint32_t start = Linear(segment, offset);
  // The direct copy must cross neither the segment's end nor the megabyte's: 16 bytes at
  // FFFFh:0008h start at FFFF8h and take the loop.
  if (offset + out.size() <= 0x10000 && start + out.size() <= kSize) {
    std::copy_n(bytes_.get() + start, out.size(), out.begin());  // no wrap on the way
    return;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = read8(segment, static_cast<uint16_t>(offset + i));
  }
}

void Memory::write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> in) {
  for (size_t i = 0; i < in.size(); ++i) {
    write8(segment, static_cast<uint16_t>(offset + i), in[i]);
  }
}

std::string Memory::read_asciiz(uint16_t segment, uint16_t offset, size_t max_length) const {
  std::string text;
  // Without a NUL, the text ends after max_length bytes.
  for (size_t i = 0; i < max_length; ++i) {
    const uint8_t byte = read8(segment, static_cast<uint16_t>(offset + i));
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

void Memory::write_asciiz(uint16_t segment, uint16_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    write8(segment, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(text[i]));
  }
  write8(segment, static_cast<uint16_t>(offset + text.size()), 0);
}

}  // namespace mopkit
