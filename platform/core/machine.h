#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/host.h"
#include "platform/core/memory.h"
#include "platform/core/pc_screen.h"
#include "platform/core/registers.h"

namespace mopkit {

enum class VideoAdapter { kColour, kMonochrome };

struct MachineConfig {
  VideoAdapter adapter = VideoAdapter::kColour;
  // What followed the program's name, as DOS keeps it (a leading blank included).
  std::string command_tail;
  // Where LPT1 prints; no printer when empty.
  std::optional<std::filesystem::path> lpt1;
  // The host directory that DOS starts in; the process's working directory when empty.
  std::filesystem::path working_dir;
};

// Fixed places of the PC that the program and the services share.
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kBdaEquipment = 0x0010;
inline constexpr uint16_t kBdaMemorySize = 0x0013;
inline constexpr uint16_t kBdaVideoMode = 0x0049;
inline constexpr uint16_t kBdaColumns = 0x004A;
inline constexpr uint16_t kBdaCrtPort = 0x0063;
inline constexpr uint16_t kBdaLastRow = 0x0084;
inline constexpr uint16_t kColourVideoSegment = 0xB800;
inline constexpr uint16_t kMonoVideoSegment = 0xB000;
// The shown page of text: a character and an attribute byte a cell.
inline constexpr uint32_t kVideoPageBytes = kScreenColumns * kScreenRows * 2;

// Where DOS loaded the program: its data segment, with the program segment
// prefix just below it.
inline constexpr uint16_t kProgramDataSegment = 0x1000;
inline constexpr uint16_t kProgramPrefixSegment = kProgramDataSegment - 0x10;

using InterruptHandler = std::function<void(Registers&)>;

struct CursorState {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
  bool visible = false;
  int start_line = 6;
  int end_line = 7;
  bool operator==(const CursorState&) const = default;
};

// The emulated PC's hardware: memory, ports, the interrupt flag, the
// interrupt vectors and the console state. It knows no BIOS or DOS: their
// handlers and state are put in by the assembled PC (platform/pc/).
class Machine {
 public:
  Machine(Host& host, MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }

  // Ports and the interrupt flag.
  uint8_t read_port(uint16_t port);
  void set_interrupts_enabled(bool enabled);
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // Interrupt vectors: a handler for a whole vector (11h, 12h, 05h), or one
  // per function in AH (10h, 17h, 21h). An int 21h function that nobody
  // handles fails with carry set, as DOS does.
  void set_interrupt_handler(uint8_t vector, InterruptHandler handler);
  void set_function_handler(uint8_t vector, uint8_t function, InterruptHandler handler);
  // Raises a software interrupt with the CPU's registers as given.
  void interrupt(uint8_t vector, Registers& cpu);

  // Video memory as the adapter has it.
  uint16_t video_segment() const;
  int columns() const;
  uint8_t cell_char(int row, int column) const;
  uint8_t cell_attr(int row, int column) const;

  // Grows with every write into the shown video page and every cursor
  // change marked by whoever makes it; equal values mean an unchanged screen.
  uint64_t screen_generation() const { return memory_.watched_writes() + cursor_changes_; }
  void mark_cursor_changed() { ++cursor_changes_; }

  // Console state.
  CursorState& cursor() { return cursor_; }
  const CursorState& cursor() const { return cursor_; }
  uint8_t text_attribute() const { return text_attribute_; }
  void set_text_attribute(uint8_t attribute) { text_attribute_ = attribute; }

 private:
  void set_up_bios_data_area();

  Host& host_;
  MachineConfig config_;
  Memory memory_;
  bool interrupts_enabled_ = true;
  uint8_t retrace_ = 0;
  std::map<uint8_t, InterruptHandler> vectors_;
  std::map<std::pair<uint8_t, uint8_t>, InterruptHandler> functions_;
  CursorState cursor_;
  uint64_t cursor_changes_ = 0;
  uint8_t text_attribute_ = 0x07;
};

}  // namespace mopkit
