#pragma once

namespace mopkit {

class Machine;

// Each installs its interrupt handlers (and any state) into the machine.
void InstallDosFileServices(Machine& machine);     // int 21h: drives, directories, files, search
void InstallDosMachineServices(Machine& machine);  // int 21h: disk, version, verify
void InstallBiosServices(Machine& machine);        // ints 10h (mode), 11h, 12h, 17h, 05h
void InstallBiosScroll(Machine& machine);          // int 10h functions 06h and 07h

inline void InstallServices(Machine& machine) {
  InstallDosFileServices(machine);
  InstallDosMachineServices(machine);
  InstallBiosServices(machine);
  InstallBiosScroll(machine);
}

}  // namespace mopkit
