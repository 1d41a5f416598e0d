#pragma once

#include <cstdint>
#include <optional>

#include "platform/program/hardware.h"

namespace mopkit {

// Where screen buffers live: the installed PC's free memory.
inline constexpr ParagraphRange kScreenBufferArena = kFreeMemory;

// An array of 16-bit elements indexed 0 to its upper index, held in the
// emulated machine's memory at offset 0 of its own segment (so that the copy
// routines can point at it) for the buffer's lifetime. A new buffer holds
// zeros. Element i is screen cell i: the character in the low byte, the
// attribute in the high byte. An upper index below 0 is taken as 0. Making
// one clears its block in the installed machine; releasing it gives the block
// back to that machine's memory and touches none. A buffer must not outlive
// its machine.
class ScreenBuffer {
 public:
  // A buffer in the installed machine's free memory; nothing when too little
  // of it is left.
  static std::optional<ScreenBuffer> Allocate(int16_t upper_index);
  ~ScreenBuffer();
  // The moved-from buffer holds no block any more.
  ScreenBuffer(ScreenBuffer&& other) noexcept;
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(ScreenBuffer&&) = delete;

  int16_t upper_index() const { return upper_index_; }
  uint16_t segment() const { return segment_; }
  // The offset of element 0.
  uint16_t offset() const { return 0; }

  // Index 0 to upper_index().
  int16_t at(int16_t index) const;
  void set(int16_t index, int16_t value);

 private:
  ScreenBuffer(ParagraphBlock block, int16_t upper_index);

  std::optional<ParagraphBlock> block_;  // nothing once moved from
  int16_t upper_index_;
  uint16_t segment_;
};

// Copies the first upper_index() cells of the text screen (the adapter's
// video memory) into the buffer from element 0; the last element is never
// touched.
void SaveScreen(ScreenBuffer& buffer);
// Copies the buffer's first upper_index() elements back onto the screen.
void RestoreScreen(const ScreenBuffer& buffer);

// Copies 2 x word_count bytes (doubled in 16-bit arithmetic) one at a time,
// from the lowest address up; overlapping blocks get no special care, and
// offsets wrap inside their segments.
void FarCopy(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
             uint16_t destination_offset, int16_t word_count);

}  // namespace mopkit
