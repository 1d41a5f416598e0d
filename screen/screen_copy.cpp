#include "screen/screen_copy.h"

#include <algorithm>
#include <utility>

#include "platform/core/machine.h"
#include "platform/program/hardware.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

uint16_t ElementOffset(int16_t index) { return static_cast<uint16_t>(index * 2); }

}  // namespace

std::optional<ScreenBuffer> ScreenBuffer::Allocate(int16_t upper_index) {
  const int16_t upper = std::max(upper_index, int16_t{0});
  const uint32_t bytes = (static_cast<uint32_t>(upper) + 1) * 2;
  const std::optional<ParagraphBlock> block =
      AllocateParagraphs(static_cast<uint16_t>((bytes + 15) / 16));
  if (!block) return std::nullopt;
  for (uint32_t byte = 0; byte < bytes; ++byte) {
    PokeByte(block->segment, static_cast<uint16_t>(byte), 0);
  }
  return ScreenBuffer(*block, upper);
}

ScreenBuffer::ScreenBuffer(ParagraphBlock block, int16_t upper_index)
    : block_(block), upper_index_(upper_index), segment_(block.segment) {}

ScreenBuffer::ScreenBuffer(ScreenBuffer&& other) noexcept
    : block_(std::exchange(other.block_, std::nullopt)),
      upper_index_(other.upper_index_),
      segment_(other.segment_) {}

ScreenBuffer::~ScreenBuffer() {
  if (block_) ReleaseParagraphs(*block_);
}

int16_t ScreenBuffer::at(int16_t index) const {
  return static_cast<int16_t>(PeekWord(segment_, ElementOffset(index)));
}

void ScreenBuffer::set(int16_t index, int16_t value) {
  PokeWord(segment_, ElementOffset(index), static_cast<uint16_t>(value));
}

void SaveScreen(ScreenBuffer& buffer) {
  // The count is the upper index, not the number of elements, so saving all 2000 cells of an 80x25
  // screen takes an upper index of 2000.
  FarCopy(VideoSegment(), 0, buffer.segment(), buffer.offset(), buffer.upper_index());
}

void RestoreScreen(const ScreenBuffer& buffer) {
  FarCopy(buffer.segment(), buffer.offset(), VideoSegment(), 0, buffer.upper_index());
}

void FarCopy(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
             uint16_t destination_offset, int16_t word_count) {
  const auto bytes = static_cast<uint16_t>(word_count * 2);
  // The doubled count is even and so at most 65534, which lets the 16-bit counter reach it and end
  // the loop.
  for (uint16_t byte = 0; byte < bytes; ++byte) {
    PokeByte(destination_segment, static_cast<uint16_t>(destination_offset + byte),
             PeekByte(source_segment, static_cast<uint16_t>(source_offset + byte)));
  }
}

}  // namespace mopkit
