#pragma once

#include <cstdint>

namespace mopkit::dos {

// DOS error codes, as int 21h leaves them in AX with carry set.
enum class DosError : uint16_t {
  kNone = 0x00,
  kInvalidFunction = 0x01,
  kFileNotFound = 0x02,
  kPathNotFound = 0x03,
  kAccessDenied = 0x05,
  kInvalidDrive = 0x0F,
  kCurrentDirectory = 0x10,
  kNoMoreFiles = 0x12,
};

}  // namespace mopkit::dos
