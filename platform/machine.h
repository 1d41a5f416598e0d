#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "platform/host.h"
#include "platform/memory.h"
#include "platform/registers.h"

namespace mopkit {

enum class VideoAdapter { Colour, Monochrome };

struct MachineConfig {
  VideoAdapter adapter = VideoAdapter::Colour;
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
inline constexpr int kScreenRows = 25;

// The program's data segment and the scratch blocks in it that the routines
// use to hand texts and buffers to DOS.
inline constexpr uint16_t kDataSegment = 0x1000;
inline constexpr uint16_t kScratchName = 0x0100;    // an ASCIIZ path, up to 256 bytes
inline constexpr uint16_t kScratchBuffer = 0x0200;  // a 64-byte directory buffer
inline constexpr uint16_t kScratchFind = 0x0300;    // a 43-byte find buffer

using InterruptHandler = std::function<void(Registers&)>;

struct CursorState {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
  bool visible = false;
  int start_line = 6;
  int end_line = 7;
};

// The emulated PC: memory, ports, the interrupt flag, the interrupt vectors and
// the console state. One machine is installed per process.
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

  // Services keep their state here for the machine's lifetime, one object of
  // each type, made on first use.
  template <typename T>
  T& service() {
    auto& slot = services_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

  // Maps a DOS path to the host path it names, or nothing when DOS would not
  // find it; the DOS kernel installs it, the text files use it.
  using PathResolver =
      std::function<std::optional<std::filesystem::path>(std::string_view dos_path)>;
  void set_path_resolver(PathResolver resolver) { path_resolver_ = std::move(resolver); }
  std::optional<std::filesystem::path> resolve_path(std::string_view dos_path) const {
    return path_resolver_ ? path_resolver_(dos_path) : std::nullopt;
  }

  // Video memory as the adapter has it.
  uint16_t video_segment() const;
  int columns() const;
  uint8_t cell_char(int row, int column) const;
  uint8_t cell_attr(int row, int column) const;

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
  std::map<std::type_index, std::shared_ptr<void>> services_;
  PathResolver path_resolver_;
  CursorState cursor_;
  uint8_t text_attribute_ = 0x07;
};

// The installed machine; the program's routines reach the hardware through it.
Machine& TheMachine();
void InstallMachine(Machine* machine);

}  // namespace mopkit
