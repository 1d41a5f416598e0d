#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace mopkit {

// The 1 MiB real-mode address space; addresses are segment * 16 + offset and
// wrap at the top of the megabyte as they did on the 8086.
class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 20;

  // Zeroed pages the system hands out as they are first touched: only the
  // memory the program uses is ever resident.
  Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  static constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }

  uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t linear = Linear(segment, offset);
    bytes_[linear] = value;
    if (linear - watched_start_ < watched_size_) ++watched_writes_;
  }
  uint16_t read16(uint16_t segment, uint16_t offset) const;
  void write16(uint16_t segment, uint16_t offset, uint16_t value);

  // Block copies, byte by byte so that they wrap inside the segment.
  void read_block(uint16_t segment, uint16_t offset, std::span<uint8_t> out) const;
  void write_block(uint16_t segment, uint16_t offset, std::span<const uint8_t> in);
  // Counts every write into one range (the shown video page), so that a
  // reader can tell cheaply whether it may have changed.
  void watch(uint32_t start, uint32_t size) {
    watched_start_ = start;
    watched_size_ = size;
  }
  uint64_t watched_writes() const { return watched_writes_; }

  // Reads a NUL-terminated string of at most max_length bytes.
  std::string read_asciiz(uint16_t segment, uint16_t offset, size_t max_length = 128) const;
  // Writes the text and a terminating NUL.
  void write_asciiz(uint16_t segment, uint16_t offset, std::string_view text);

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  uint32_t watched_start_ = 0;
  uint32_t watched_size_ = 0;
  uint64_t watched_writes_ = 0;
};

}  // namespace mopkit
