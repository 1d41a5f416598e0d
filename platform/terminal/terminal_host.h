#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/terminal/bell_gate.h"
#include "platform/terminal/cell_display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/packet_panel.h"
#include "platform/terminal/spin_pacer.h"
#include "platform/terminal/status_line.h"
#include "platform/terminal/terminal_info.h"

namespace mopkit {

// The host for a user: the emulated screen drawn in the terminal, its keys
// decoded into PC keys, the real clock, and the bell for the speaker.
//
// Whenever the program waits (a tone, a wait for a key, or a clock read or
// an empty poll that it keeps repeating, see SpinPacer) the host brings the
// terminal up to date and sleeps in poll(2), reading keys into the keyboard
// buffer meanwhile. An ESC's timeout runs only while it sleeps there with
// nothing to read, so the time the program spends busy never splits a key's
// sequence. A wait for a key sleeps with no timer at all, except while an
// ESC waits for the rest of its sequence; a resize or a continue after a
// stop wakes it to redraw.
class TerminalHost : public Host {
 public:
  TerminalHost(int in_fd, int out_fd, TerminalInfo info, TerminalSize size);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The line kept below the PC's screen on a terminal taller than it.
  void set_status_line(StatusLine line) { status_line_ = std::move(line); }
  // The terminal window's title while the program runs, on a terminal that
  // keeps a title stack, which gives its own title back at every end; empty:
  // none. Given before attach; UTF-8, made printable (see PrintableTitle).
  void set_title(std::string title) { title_ = std::move(title); }
  // Where the host learns about the packets the program lists, for the row
  // below the status line, and the helper program that reads them.
  void set_packet_lookup(PacketLookup& lookup, std::string reader) {
    panel_.emplace(lookup, std::move(reader));
  }
  // The speed of a fast clock (--fast).
  static constexpr int kFastClockSpeed = 10;
  // How many times faster than the real clock the machine's clock runs, from
  // the real time of day on; its pauses and tones shrink alike.
  void set_clock_speed(int speed);
  // What the program's normal end exits with, once the terminal is restored
  // and the closing text sent: given 0, or the errno of the closing text's
  // failed write. Without it, 0, or 1 when the write failed.
  void set_end_status(std::function<int(int)> end_status) { end_status_ = std::move(end_status); }

  void attach(Machine& machine) override;
  uint32_t clock_ticks() override;
  std::string poll_key() override;
  std::string wait_key() override;
  void tone(int hertz, float ticks) override;
  [[noreturn]] void end_program() override;
  // Reads what the terminal holds without waiting; a Ctrl+C ends the program.
  void check_break() override;
  void list_bar(int item, std::string_view tags) override;
  void packet_list(const std::vector<std::string>& paths, bool table_full) override;

 private:
  using Clock = std::chrono::steady_clock;

  // `last`: the program ends.
  void present(bool last = false);
  void handle_events();
  // Reads keys until the deadline, or until one is waiting if `until_key`.
  void wait(Clock::time_point deadline, bool until_key);
  // Reads keys until one is waiting, with no deadline.
  void wait_for_key();
  // Waits for input at most `timeout` (none: for ever), with the signal mask
  // `during` while it waits if given.
  void read_input(std::optional<std::chrono::milliseconds> timeout,
                  const sigset_t* during = nullptr);
  std::string take_key();
  void take_keys();
  void set_size(TerminalSize size);
  ScreenImage screen() const;
  CursorView cursor() const;
  // Brings the rows below the picture up to date.
  void draw_rows();
  // Where the program's list waits for a key on a terminal with room for
  // the packet row: the packet under its bar is looked at.
  void rest_on_packet();
  std::chrono::nanoseconds time_of_day() const;
  // A span of the machine's time as the real time it takes.
  template <typename Duration>
  Clock::duration in_real_time(Duration machine_time) const {
    return std::chrono::ceil<Clock::duration>(machine_time) / clock_speed_;
  }

  int in_fd_;
  int out_fd_;
  TerminalInfo info_;
  TerminalSize size_;
  Machine* machine_ = nullptr;
  std::optional<Display> display_;
  bool shape_undo_kept_ = false;
  // What the terminal was last brought up to; none when it must be redrawn.
  struct Presented {
    uint64_t generation;
    CursorState cursor;
  };
  std::optional<Presented> presented_;
  KeyDecoder decoder_;
  std::deque<std::string> keyboard_;
  SpinPacer pacer_;
  BellGate bell_;
  std::optional<StatusLine> status_line_;
  std::string title_;
  std::optional<PacketPanel> panel_;
  // What the status and packet rows show; none: drawn whole after the next
  // frame, as the terminal was cleared or resized.
  std::optional<std::array<std::string, 2>> rows_shown_;
  // What they say changed since they were drawn.
  bool rows_changed_ = false;
  int clock_speed_ = 1;
  // Where a fast clock started: the real time of day, and when.
  std::chrono::nanoseconds fast_start_of_day_{};
  Clock::time_point fast_started_{};
  std::function<int(int)> end_status_;
};

}  // namespace mopkit
