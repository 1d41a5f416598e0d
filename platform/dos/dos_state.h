#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/core/machine.h"
#include "platform/dos/dos_kernel.h"

namespace mopkit::dos {

// Where find first and find next put their records.
struct TransferArea {
  // Before a program sets it, the transfer area is the command-tail half of
  // the program segment prefix.
  uint16_t segment = kProgramPrefixSegment;
  uint16_t offset = 0x0080;
};

// All that DOS keeps for the program: the kernel over the host file system
// (with the drive's root), the transfer address, the verify switch and the
// text files open for reading, by file number.
struct DosState {
  explicit DosState(const std::filesystem::path& working_dir) : kernel(working_dir) {}

  DosKernel kernel;
  TransferArea transfer;
  bool verify = false;
  std::map<int, std::unique_ptr<std::ifstream>> open_files;
};

// The int 21h register layer over the state: each function reads its
// registers, calls one typed routine and sets AX and the carry flag.
void InstallDosFileServices(Machine& machine, DosState& state);     // drives, directories, search
void InstallDosMachineServices(Machine& machine, DosState& state);  // disk, version, verify

}  // namespace mopkit::dos
