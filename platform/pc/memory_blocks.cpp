/*
 * Finds room by walking the used blocks in address order; releasing a block just forgets it, which
 * opens its gap again.
 */
#include "platform/pc/memory_blocks.h"

namespace mopkit {

std::optional<uint16_t> MemoryBlocks::allocate(uint32_t paragraphs) {
  uint32_t candidate = range_.first;
  for (const auto& [first, size] : used_) {
    // Blocks come sorted and apart, so `first` is never below `candidate`.
    if (first - candidate >= paragraphs) break;
    candidate = first + size;
  }
  if (range_.end - candidate < paragraphs) return std::nullopt;
  const auto segment = static_cast<uint16_t>(candidate);
  used_.emplace(segment, paragraphs);
  return segment;
}

void MemoryBlocks::release(uint16_t segment) { used_.erase(segment); }

}  // namespace mopkit
