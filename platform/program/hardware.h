#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace mopkit
