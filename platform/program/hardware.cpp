/*
 * Forwards memory, port and interrupt-flag access to whichever machine is installed at the moment
 * of the call, so one must be installed first. Only releasing a paragraph block goes another way,
 * through the owner pointer stored in the block itself.
 */
#include "platform/program/hardware.h"

#include "platform/pc/pc.h"

namespace mopkit {

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return TheMachine().memory().read8(segment, offset);
}
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return TheMachine().memory().read16(segment, offset);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  TheMachine().memory().write8(segment, offset, value);
}
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  TheMachine().memory().write16(segment, offset, value);
}
void PeekBlock(uint16_t segment, uint16_t offset, std::span<uint8_t> bytes) {
  TheMachine().memory().read_block(segment, offset, bytes);
}
void PokeBlock(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) {
  TheMachine().memory().write_block(segment, offset, bytes);
}
// The NUL takes a byte too: "ABC" fills four.
void PokeAsciiz(uint16_t segment, uint16_t offset, std::string_view text) {
  TheMachine().memory().write_asciiz(segment, offset, text);
}
uint8_t ReadPort(uint16_t port) { return TheMachine().read_port(port); }
void DisableInterrupts() { TheMachine().set_interrupts_enabled(false); }
// Sets the flag outright; the state before DisableInterrupts is not remembered here.
void EnableInterrupts() { TheMachine().set_interrupts_enabled(true); }

std::optional<ParagraphBlock> AllocateParagraphs(uint16_t paragraphs) {
  MemoryBlocks& blocks = ThePc().memory_blocks();
  // Counted in units of 16 bytes: 4096 paragraphs are 64 KiB.
  const std::optional<uint16_t> segment = blocks.allocate(paragraphs);
  if (!segment) return std::nullopt;
  return ParagraphBlock{*segment, &blocks};
}
void ReleaseParagraphs(const ParagraphBlock& block) { block.owner->release(block.segment); }

}  // namespace mopkit
