#pragma once

#include <cstdint>

namespace mopkit {

// Direct access to the installed machine's memory, ports and interrupt flag.
uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
uint8_t ReadPort(uint16_t port);
void DisableInterrupts();
void EnableInterrupts();

}  // namespace mopkit
