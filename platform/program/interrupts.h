#pragma once

#include <cstdint>

#include "platform/core/registers.h"

namespace mopkit {

// The interrupt-call facility. The plain form loads AX to DI (FLAGS is the
// CPU's own) and runs with the program's data segment in DS and ES; the
// extended form also loads DS and ES, except a field of FFFFh, which keeps
// that register. Both store all ten fields as they are after the interrupt.
void CallInterrupt(uint8_t vector, const Registers& in, Registers& out);
void CallInterruptEx(uint8_t vector, const Registers& in, Registers& out);

}  // namespace mopkit
