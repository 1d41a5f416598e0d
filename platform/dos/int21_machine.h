#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mopkit {

// The media descriptor byte that function 1Ch points DS:BX at, in the
// kernel's own memory where no program data lives.
inline constexpr uint16_t kDosMediaSegment = 0x0070;
inline constexpr uint16_t kDosMediaOffset = 0x0000;
inline constexpr uint8_t kFixedDiskMedia = 0xF8;

// DOS reports at least five drive letters (A: to E:) however few exist.
inline constexpr uint8_t kDosLogicalDrives = 5;

// A disk as DOS's 16-bit fields describe it.
struct DiskGeometry {
  uint16_t sectors_per_cluster = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
  uint16_t free_clusters = 0;

  bool operator==(const DiskGeometry&) const = default;
};

// A disk of the given size in 512-byte sectors and the smallest cluster (up
// to 64 sectors) that keeps it within 65,535 clusters. A larger disk shows as
// the largest one DOS can describe, and its free space is clamped the same way.
DiskGeometry FitDiskGeometry(uint64_t total_bytes, uint64_t free_bytes);

// The geometry of the host file system that holds the directory; free space
// is what an unprivileged user may still write. Nothing when it cannot be read.
std::optional<DiskGeometry> HostDiskGeometry(const std::filesystem::path& directory);

}  // namespace mopkit
