#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/pc/memory_blocks.h"

namespace mopkit {

// Direct access to the installed machine's memory, ports and interrupt flag.
uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
void PeekBlock(uint16_t segment, uint16_t offset, std::span<uint8_t> bytes);
void PokeBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes);
// The text and a NUL after it.
void PokeAsciiz(uint16_t segment, uint16_t offset, std::string_view text);
uint8_t ReadPort(uint16_t port);
void DisableInterrupts();
void EnableInterrupts();

// A block of the installed machine's free memory (kFreeMemory), as DOS's
// "allocate memory" and "free memory" (int 21h functions 48h and 49h) hand
// blocks out and take them back: in paragraphs of 16 bytes, first fit. A block
// stays its machine's: it goes back to the machine that handed it out,
// whichever is installed then, so that machine must outlive it.
struct ParagraphBlock {
  uint16_t segment;     // its first paragraph, at offset 0
  MemoryBlocks* owner;  // the blocks of the machine that handed it out
};
// A new block of `paragraphs`; nothing when no gap in the free memory holds it.
std::optional<ParagraphBlock> AllocateParagraphs(uint16_t paragraphs);
// Gives the block back; its paragraphs may be handed out again.
void ReleaseParagraphs(const ParagraphBlock& block);

}  // namespace mopkit
