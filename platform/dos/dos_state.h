#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/machine.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_text_file.h"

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
class DosState {
 public:
  explicit DosState(std::filesystem::path working_dir) : working_dir_(std::move(working_dir)) {}

  // Made on the first DOS call, so that a machine that never calls DOS (a
  // test of the screen, say) never reads the host's directories.
  DosKernel& kernel() {
    if (!kernel_) {
      kernel_.emplace(working_dir_);
      kernel_->set_removal_policy(removal_);
      kernel_->set_break_check(break_check_);
    }
    return *kernel_;
  }
  // How deletes are carried out and told of, for the kernel made now or later.
  void set_removal_policy(RemovalPolicy policy) {
    removal_ = std::move(policy);
    if (kernel_) kernel_->set_removal_policy(removal_);
  }

  // What long work (a text file's reads, a directory's listing) runs at
  // short intervals, so that a break typed meanwhile is seen.
  void set_break_check(std::function<void()> check) {
    break_check_ = std::move(check);
    if (kernel_) kernel_->set_break_check(break_check_);
  }
  const std::function<void()>& break_check() const { return break_check_; }

  TransferArea transfer;
  bool verify = false;
  std::map<int, std::unique_ptr<HostTextFile>> open_files;
  ReadFile read_file = ReadFromHost;

 private:
  std::filesystem::path working_dir_;
  RemovalPolicy removal_;
  std::function<void()> break_check_;
  std::optional<DosKernel> kernel_;
};

// The int 21h register layer over the state: each function reads its
// registers, calls one typed routine and sets AX and the carry flag.
void InstallDosFileServices(Machine& machine, DosState& state);     // drives, directories, search
void InstallDosMachineServices(Machine& machine, DosState& state);  // disk, version, verify

}  // namespace mopkit::dos
