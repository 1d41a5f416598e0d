#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// UpperAscii and UpperAsciiChar, which DOS names use, come with the code page.
#include "platform/core/cp437.h"

// What DOS and a program exchange byte for byte: the find record, the
// attribute bits and the path texts. The kernel writes these and the
// program's services read them, so both take them from here.
namespace mopkit::dos {

// DOS's 43 bytes of find data at the disk transfer address. The first 21
// are DOS's own search state.
inline constexpr size_t kFindRecordSize = 43;
inline constexpr size_t kFindAttribute = 21;
inline constexpr size_t kFindTime = 22;  // a word
inline constexpr size_t kFindDate = 24;  // a word
inline constexpr size_t kFindSize = 26;  // a double word
inline constexpr size_t kFindName = 30;
inline constexpr size_t kFindNameSize = 13;  // NUL-ended

inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolumeLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
inline constexpr uint8_t kAllAttributes =
    kReadOnly | kHidden | kSystem | kVolumeLabel | kDirectory | kArchive;

// The longest ASCIIZ path text, its NUL included: the program's name block.
// DOS takes a longer text for no path at all.
inline constexpr size_t kNameBlockSize = 256;

// Numbers in DOS's memory are little-endian, in as many bytes as the span has.
constexpr uint32_t GetLittleEndian(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = (value << 8) | *byte;
  return value;
}

constexpr void PutLittleEndian(std::span<uint8_t> bytes, uint32_t value) {
  for (auto& byte : bytes) {
    byte = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace mopkit::dos
