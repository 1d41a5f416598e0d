/*
 * Answers the int 21h functions for the current disk, disk geometry, DOS version and verify switch
 * by changing the caller's registers in place. InstallDosMachineServices ties them to the machine;
 * from then on 1Ch and 36h measure the host file system afresh at each call, and FitDiskGeometry
 * squeezes its size into 16-bit fields. The verify switch lives in the shared DosState, so what
 * 2Eh sets is what 54h reports.
 */
#include "platform/dos/int21_machine.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "platform/core/machine.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_state.h"

namespace mopkit {

namespace {

constexpr uint64_t kSectorBytes = 512;
constexpr uint64_t kMaxSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = 0xFFFF;

// Drive numbers as functions 1Ch and 36h take them: 0 the current drive, 1 A:.
constexpr uint8_t kDefaultDrive = 0;
constexpr uint8_t kDriveCFromOne = 3;

bool NamesDriveC(uint8_t drive) { return drive == kDefaultDrive || drive == kDriveCFromOne; }

std::optional<DiskGeometry> DriveGeometry(dos::DosState& state, uint8_t drive) {
  if (!NamesDriveC(drive)) return std::nullopt;
  return HostDiskGeometry(state.kernel().drive_root());
}

// 0Eh: only C: exists, and it is always current, so selecting it changes
// nothing and any other letter is ignored, as DOS ignores an absent drive.
void SelectDisk(Registers& cpu) { SetLowByte(cpu.ax, kDosLogicalDrives); }

// 1Ch: allocation data and the media byte of a drive.
void DriveAllocation(dos::DosState& state, Registers& cpu) {
  const auto geometry = DriveGeometry(state, LowByte(cpu.dx));
  if (!geometry) {
    // Only AX tells of the failure; BX, CX, DX and DS keep the caller's values.
    SetLowByte(cpu.ax, 0xFF);
    return;
  }
  SetLowByte(cpu.ax, static_cast<uint8_t>(geometry->sectors_per_cluster));
  cpu.cx = geometry->bytes_per_sector;
  cpu.dx = geometry->total_clusters;
  // DS:BX now points at the byte written when the services were installed, in place of the
  // program's own DS.
  cpu.ds = kDosMediaSegment;
  cpu.bx = kDosMediaOffset;
}

// 36h: free space.
void FreeSpace(dos::DosState& state, Registers& cpu) {
  const auto geometry = DriveGeometry(state, LowByte(cpu.dx));
  if (!geometry) {
    cpu.ax = 0xFFFF;
    return;
  }
  cpu.ax = geometry->sectors_per_cluster;
  cpu.bx = geometry->free_clusters;
  cpu.cx = geometry->bytes_per_sector;
  cpu.dx = geometry->total_clusters;
}

// 30h: DOS 5.0, no OEM and no serial number.
void Version(Registers& cpu) {
  cpu.ax = JoinBytes(0, 5);
  cpu.bx = 0;
  cpu.cx = 0;
}

// 2Eh: DOS keeps only the lowest bit of AL.
void SetVerifySwitch(dos::DosState& state, Registers& cpu) {
  state.verify = (LowByte(cpu.ax) & 1) != 0;
}

// 54h
void GetVerifySwitch(const dos::DosState& state, Registers& cpu) {
  SetLowByte(cpu.ax, state.verify ? 1 : 0);
}

}  // namespace

DiskGeometry FitDiskGeometry(uint64_t total_bytes, uint64_t free_bytes) {
  const uint64_t total_sectors = total_bytes / kSectorBytes;
  uint64_t sectors_per_cluster = 1;
  // A 1 GiB disk has 2,097,152 sectors: at 32 per cluster that makes 65,536 clusters, one too
  // many, so the loop goes on to 64 and the disk shows as 32,768 clusters.
  while (sectors_per_cluster < kMaxSectorsPerCluster &&
         total_sectors / sectors_per_cluster > kMaxClusters) {
    sectors_per_cluster *= 2;
  }
  const uint64_t cluster_bytes = sectors_per_cluster * kSectorBytes;
  // The limit bites only when the loop stopped at 64 sectors, so the largest disk shown is 65,535
  // clusters of 32 KiB, just under 2 GiB.
  const uint64_t total_clusters = std::min(total_bytes / cluster_bytes, kMaxClusters);
  // Bounded by the clamped total: an 8 GiB disk with 4 GiB free shows 65,535 clusters, all of them
  // free.
  const uint64_t free_clusters = std::min(free_bytes / cluster_bytes, total_clusters);
  return {
      .sectors_per_cluster = static_cast<uint16_t>(sectors_per_cluster),
      .bytes_per_sector = static_cast<uint16_t>(kSectorBytes),
      .total_clusters = static_cast<uint16_t>(total_clusters),
      .free_clusters = static_cast<uint16_t>(free_clusters),
  };
}

std::optional<DiskGeometry> HostDiskGeometry(const std::filesystem::path& directory) {
  struct statvfs info {};
  if (statvfs(directory.c_str(), &info) != 0) return std::nullopt;
  // statvfs counts blocks in units of f_frsize; f_bsize stands in only when that is zero.
  const uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  return FitDiskGeometry(static_cast<uint64_t>(info.f_blocks) * unit,
                         static_cast<uint64_t>(info.f_bavail) * unit);
}

void dos::InstallDosMachineServices(Machine& machine, DosState& state) {
  machine.memory().write8(kDosMediaSegment, kDosMediaOffset, kFixedDiskMedia);
  machine.set_function_handler(0x21, 0x0E, SelectDisk);
  // The lambdas hold the state by reference, so it must outlive the last int 21h raised on the
  // machine.
  machine.set_function_handler(0x21, 0x1C,
                               [&state](Registers& cpu) { DriveAllocation(state, cpu); });
  machine.set_function_handler(0x21, 0x36, [&state](Registers& cpu) { FreeSpace(state, cpu); });
  machine.set_function_handler(0x21, 0x30, Version);
  machine.set_function_handler(0x21, 0x2E,
                               [&state](Registers& cpu) { SetVerifySwitch(state, cpu); });
  machine.set_function_handler(0x21, 0x54,
                               [&state](Registers& cpu) { GetVerifySwitch(state, cpu); });
}

}  // namespace mopkit
