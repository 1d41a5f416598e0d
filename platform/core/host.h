#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_clock.h"
#include "platform/core/registers.h"

namespace mopkit {

class Machine;

// The outside world of the emulated PC: the terminal for a user, a script for a test.
class Host {
 public:
  virtual ~Host() = default;

  // Called once by the machine that this host serves, when it is built.
  virtual void attach(Machine& machine) = 0;
  // Time of day in BIOS ticks, 0 to kTicksPerDay - 1.
  virtual uint32_t clock_ticks() = 0;
  // One key without waiting: empty, one character, or NUL and a scan code.
  virtual std::string poll_key() = 0;
  // The next key, waiting as long as it takes.
  virtual std::string wait_key() = 0;
  // Called by long work (a file read, a directory listing) at short
  // intervals: keys typed meanwhile go into the keyboard buffer in order, and
  // a Ctrl+C among them ends the program as it does at a wait for a key.
  virtual void check_break() = 0;
  // A speaker tone; returns when it has ended.
  virtual void tone(int hertz, float ticks) = 0;
  // The program ends normally; the screen keeps what it shows.
  [[noreturn]] virtual void end_program() = 0;

  // Observation points for tests; the terminal ignores them.
  virtual void port_read(uint16_t /*port*/) {}
  virtual void interrupt_flag_changed(bool /*enabled*/) {}
  virtual void interrupt_called(uint8_t /*vector*/, const Registers& /*in*/) {}

  // What the program lists, for a host that speaks of it beside the PC's
  // screen; nothing on a PC. A list shows `item` (1-based) under its bar
  // and holds `tags` (as the tag list returns them), reported whenever
  // either changes.
  virtual void list_bar(int /*item*/, std::string_view /*tags*/) {}
  // The list about to be shown lists the files at these DOS paths, item 1
  // first; `table_full` when it holds as many as it can. Empty: the list
  // has been left.
  virtual void packet_list(const std::vector<std::string>& /*paths*/, bool /*table_full*/) {}
};

}  // namespace mopkit
