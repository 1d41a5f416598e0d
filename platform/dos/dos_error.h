#pragma once

#include <cstdint>

namespace mopkit::dos {

// DOS error codes, as int 21h leaves them in AX with carry set.
enum class DosError : uint16_t {
  None = 0x00,
  InvalidFunction = 0x01,
  FileNotFound = 0x02,
  PathNotFound = 0x03,
  AccessDenied = 0x05,
  InvalidDrive = 0x0F,
  CurrentDirectory = 0x10,
  NoMoreFiles = 0x12,
};

}  // namespace mopkit::dos
