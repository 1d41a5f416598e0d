#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/pc_screen.h"
#include "platform/pc/pc.h"

namespace mopkit {

// Thrown through the program's stack when it ends (or a test abandons it).
struct ProgramEnded {};

struct ToneRecord {
  int hertz;
  float ticks;
  bool operator==(const ToneRecord&) const = default;
};

struct InterruptRecord {
  uint8_t vector;
  Registers in;
};

// A host for tests: a virtual clock that moves one tick each time it is read,
// scripted keys, and records of what the program did to the hardware.
//
// Run directly, a poll with no key queued answers "no key", and a wait for a
// key with none queued ends the program (nothing could ever press one). Run
// on its own thread (start), the program blocks in such a poll or wait until
// the test presses a key, so the test can look at the screen at every wait
// for input.
class TestHost : public Host {
 public:
  ~TestHost() override;

  void attach(Machine& /*machine*/) override {}
  uint32_t clock_ticks() override;
  std::string poll_key() override;
  std::string wait_key() override;
  void tone(int hertz, float ticks) override;
  [[noreturn]] void end_program() override;
  void check_break() override;
  void port_read(uint16_t port) override { port_reads.push_back(port); }
  void interrupt_flag_changed(bool enabled) override { interrupt_flags.push_back(enabled); }
  void interrupt_called(uint8_t vector, const Registers& in) override {
    interrupt_calls.push_back({vector, in});
  }
  void list_bar(int item, std::string_view tags) override {
    list_bars.push_back({item, std::string(tags)});
  }
  void packet_list(const std::vector<std::string>& paths, bool table_full) override {
    packet_lists.push_back({paths, table_full});
  }

  // The clock, set in seconds since midnight (rounded to the nearest tick).
  void set_time(double seconds);
  uint32_t ticks() const;
  void queue_key(std::string key);
  // A key typed while the program is busy: the next break check takes it
  // into the keyboard buffer, or ends the program there if it is a Ctrl+C.
  void type_ahead(std::string key);

  // Threaded runs.
  void start(std::function<void()> program);
  // Waits until the program polls with no key queued; false on timeout or end.
  bool wait_for_poll(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Queues the key and lets a waiting program go on.
  void press(std::string key);
  // Waits for the program to end; false on timeout.
  bool wait_for_end(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool ended() const;
  // Ends a program still running on its thread, at its next poll or clock
  // read, and waits for the thread.
  void stop();

  void clear_records();

  std::vector<ToneRecord> tones;
  std::vector<uint16_t> port_reads;
  std::vector<bool> interrupt_flags;
  std::vector<InterruptRecord> interrupt_calls;
  struct ListBarRecord {
    int item = 0;
    std::string tags;
    bool operator==(const ListBarRecord&) const = default;
    friend void PrintTo(const ListBarRecord& r, std::ostream* out) {
      *out << "item " << r.item << " tags " << r.tags;
    }
  };
  std::vector<ListBarRecord> list_bars;
  struct PacketListRecord {
    std::vector<std::string> paths;
    bool table_full = false;
  };
  std::vector<PacketListRecord> packet_lists;
  bool program_ended = false;  // EndProgram was called
  int break_checks = 0;
  bool broken = false;  // a Ctrl+C at a break check ended the program

 private:
  void advance(uint32_t ticks);
  // In a threaded run, blocks while no key is queued; false when none is.
  bool await_key(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t ticks_ = 0;
  std::deque<std::string> keys_;
  std::deque<std::string> typed_ahead_;
  bool threaded_ = false;
  bool polling_ = false;
  bool finished_ = false;
  bool abandon_ = false;
  std::thread thread_;
};

// A machine on a test host, installed for the test's lifetime.
struct TestPc {
  explicit TestPc(MachineConfig config = {})
      : assembled(host, std::move(config)), machine(assembled.machine()) {
    InstallMachine(&assembled);
  }
  // The program's thread must be gone before the machine it runs on.
  ~TestPc() {
    host.stop();
    InstallMachine(nullptr);
  }

  // The screen as the adapter holds it.
  uint8_t char_at(int row, int column) const { return machine.cell_char(row, column); }
  uint8_t attr_at(int row, int column) const { return machine.cell_attr(row, column); }
  // Columns first..last of a row as text (the whole row by default).
  std::string row_text(int row, int first = 1, int last = kScreenColumns) const;
  // Their attributes, one byte a cell.
  std::string row_attrs(int row, int first = 1, int last = kScreenColumns) const;

  TestHost host;
  Pc assembled;
  Machine& machine;
};

}  // namespace mopkit
