#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/core/machine.h"

namespace mopkit {

// Paragraphs [first, end) of conventional memory.
struct ParagraphRange {
  uint16_t first;
  uint16_t end;
};

// The memory the program's own blocks come from: from just above its 64 KiB
// data segment up to video memory.
inline constexpr ParagraphRange kFreeMemory{kProgramDataSegment + 0x1000, 0xA000};

// The blocks handed out from a range of paragraphs, first fit, as DOS hands
// out memory: each new block at the lowest gap large enough. A PC has its
// own, made and dropped with it, so that one machine's blocks are never seen
// by the next.
class MemoryBlocks {
 public:
  explicit MemoryBlocks(ParagraphRange range = kFreeMemory) : range_(range) {}

  // The first segment of a new block of `paragraphs`; nothing when no gap
  // holds it.
  std::optional<uint16_t> allocate(uint32_t paragraphs);
  // Gives back the block that starts at `segment`.
  void release(uint16_t segment);

 private:
  ParagraphRange range_;
  // The blocks handed out, by first paragraph, with their sizes in
  // paragraphs; the gaps between them are the free list.
  std::map<uint16_t, uint32_t> used_;
};

}  // namespace mopkit
