/*
 * Assembles the PC and keeps the one pointer through which the program's routines find it.
 */
#include "platform/pc/pc.h"

#include <cstdio>
#include <cstdlib>

namespace mopkit {

namespace {
Pc* installed_pc = nullptr;
}

// The printer and working directory are read back from machine_ because `config` has been moved
// from; machine_ must therefore be built first.
Pc::Pc(Host& host, MachineConfig config)
    : machine_(host, std::move(config)),
      bios_{.printer = machine_.config().lpt1},
      dos_(machine_.config().working_dir) {
  InstallBiosServices(machine_, bios_);
  InstallBiosScroll(machine_);
  dos::InstallDosFileServices(machine_, dos_);
  dos::InstallDosMachineServices(machine_, dos_);
  dos_.set_break_check([&host] { host.check_break(); });
  host.attach(machine_);
}

// The pointer is not owned, so the PC must outlive its use here.
void InstallMachine(Pc* pc) { installed_pc = pc; }

Pc& ThePc() {
  if (installed_pc == nullptr) {
    std::fputs("mopkit: a routine ran with no machine installed\n", stderr);
    std::abort();
  }
  return *installed_pc;
}

Machine& TheMachine() { return ThePc().machine(); }

}  // namespace mopkit
