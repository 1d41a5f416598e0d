#include "screen/screen_copy.h"

#include <algorithm>
#include <map>
#include <new>

#include "platform/core/machine.h"
#include "platform/hardware.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

// The blocks handed out from the arena, by first paragraph, with their sizes
// in paragraphs; the gaps between them are the free list.
std::map<uint16_t, uint32_t>& UsedBlocks() {
  static std::map<uint16_t, uint32_t> blocks;
  return blocks;
}

// First fit: the lowest gap that is large enough.
uint16_t TakeBlock(uint32_t paragraphs) {
  std::map<uint16_t, uint32_t>& used = UsedBlocks();
  uint32_t candidate = kScreenBufferArena.first;
  for (const auto& [first, size] : used) {
    if (first - candidate >= paragraphs) break;
    candidate = first + size;
  }
  if (kScreenBufferArena.end - candidate < paragraphs) throw std::bad_alloc();
  const auto segment = static_cast<uint16_t>(candidate);
  used.emplace(segment, paragraphs);
  return segment;
}

uint16_t ElementOffset(int16_t index) { return static_cast<uint16_t>(index * 2); }

}  // namespace

ScreenBuffer::ScreenBuffer(int16_t upper_index) : upper_index_(std::max(upper_index, int16_t{0})) {
  const uint32_t bytes = (static_cast<uint32_t>(upper_index_) + 1) * 2;
  segment_ = TakeBlock((bytes + 15) / 16);
  for (uint32_t byte = 0; byte < bytes; ++byte) {
    PokeByte(segment_, static_cast<uint16_t>(byte), 0);
  }
}

ScreenBuffer::~ScreenBuffer() { UsedBlocks().erase(segment_); }

int16_t ScreenBuffer::at(int16_t index) const {
  return static_cast<int16_t>(PeekWord(segment_, ElementOffset(index)));
}

void ScreenBuffer::set(int16_t index, int16_t value) {
  PokeWord(segment_, ElementOffset(index), static_cast<uint16_t>(value));
}

void SaveScreen(ScreenBuffer& buffer) {
  FarCopy(VideoSegment(), 0, buffer.segment(), buffer.offset(), buffer.upper_index());
}

void RestoreScreen(const ScreenBuffer& buffer) {
  FarCopy(buffer.segment(), buffer.offset(), VideoSegment(), 0, buffer.upper_index());
}

void FarCopy(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
             uint16_t destination_offset, int16_t word_count) {
  const auto bytes = static_cast<uint16_t>(word_count * 2);
  for (uint16_t byte = 0; byte < bytes; ++byte) {
    PokeByte(destination_segment, static_cast<uint16_t>(destination_offset + byte),
             PeekByte(source_segment, static_cast<uint16_t>(source_offset + byte)));
  }
}

}  // namespace mopkit
