#pragma once

#include "platform/bios/bios_state.h"
#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/dos/dos_state.h"
#include "platform/pc/memory_blocks.h"

namespace mopkit {

// The assembled PC: the hardware with the BIOS and DOS that it runs, each
// with its state, and the blocks of memory handed out to the program, which
// the PC owns and hands out. Building one installs the
// BIOS's and DOS's interrupt handlers and attaches the host.
class Pc {
 public:
  Pc(Host& host, MachineConfig config);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Machine& machine() { return machine_; }
  const Machine& machine() const { return machine_; }
  BiosState& bios() { return bios_; }
  dos::DosState& dos() { return dos_; }
  MemoryBlocks& memory_blocks() { return memory_blocks_; }

 private:
  Machine machine_;
  BiosState bios_;
  dos::DosState dos_;
  MemoryBlocks memory_blocks_;
};

// One PC is installed per process; the program's routines reach it here.
void InstallMachine(Pc* pc);
// The installed PC; it is a fault in the program to ask with none installed.
Pc& ThePc();
Machine& TheMachine();

}  // namespace mopkit
