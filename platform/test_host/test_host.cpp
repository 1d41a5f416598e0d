/*
 * Gives a program under test a scripted clock, keyboard and sound, and lets the test steer it. Run
 * directly, the program finds only keys queued beforehand; run through start, it has its own
 * thread and sleeps in await_key until the test presses a key. The usual threaded cycle is start,
 * wait_for_poll, press, then wait_for_end or stop. One mutex guards the clock, key queues and
 * thread flags, and a ProgramEnded exception unwinds the program from inside a host call.
 */
#include "platform/test_host/test_host.h"

#include <cmath>

#include "platform/core/pc_clock.h"

namespace mopkit {

namespace {

template <typename CellByte>
std::string Cells(int first, int last, CellByte cell_byte) {
  // Both ends are inclusive, so columns 3 to 5 give three bytes, and a first beyond last gives an
  // empty string.
  std::string bytes;
  for (int column = first; column <= last; ++column) {
    bytes.push_back(static_cast<char>(cell_byte(column)));
  }
  return bytes;
}

}  // namespace

TestHost::~TestHost() { stop(); }

void TestHost::stop() {
  {
    // Set under the lock, so a program about to sleep in await_key cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    abandon_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint32_t TestHost::clock_ticks() {
  std::lock_guard lock(mutex_);
  // A program caught in a pause or a wait on the clock ends here too.
  if (abandon_) throw ProgramEnded{};
  const uint32_t now = ticks_;
  // Each read moves the clock on one tick, so a loop that waits for time to pass finishes without
  // real time.
  ticks_ = (ticks_ + 1) % kTicksPerDay;
  return now;
}

void TestHost::advance(uint32_t ticks) {
  std::lock_guard lock(mutex_);
  ticks_ = (ticks_ + ticks) % kTicksPerDay;
}

// Called with the lock held. Without a thread it returns at once, as nobody could add a key during
// the wait.
bool TestHost::await_key(std::unique_lock<std::mutex>& lock) {
  if (keys_.empty() && threaded_) {
    polling_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !keys_.empty() || abandon_; });
    polling_ = false;
    if (abandon_) throw ProgramEnded{};
  }
  return !keys_.empty();
}

std::string TestHost::poll_key() {
  std::unique_lock lock(mutex_);
  if (!await_key(lock)) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string TestHost::wait_key() {
  std::unique_lock lock(mutex_);
  // With no thread and no key left, waiting could never end, so the program ends here; poll_key
  // returns an empty string instead.
  if (!await_key(lock)) throw ProgramEnded{};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TestHost::tone(int hertz, float ticks) {
  tones.push_back({hertz, ticks});
  advance(static_cast<uint32_t>(std::lround(ticks)));
}

void TestHost::end_program() {
  program_ended = true;
  throw ProgramEnded{};
}

void TestHost::check_break() {
  std::lock_guard lock(mutex_);
  ++break_checks;
  while (!typed_ahead_.empty()) {
    std::string key = std::move(typed_ahead_.front());
    typed_ahead_.pop_front();
    // With "a", Ctrl+C, "b" typed ahead, "a" reaches keys_, Ctrl+C is consumed and "b" stays
    // behind.
    if (key == "\x03") {
      broken = true;
      throw ProgramEnded{};
    }
    keys_.push_back(std::move(key));
  }
}

void TestHost::set_time(double seconds) {
  std::lock_guard lock(mutex_);
  // A time just before midnight can round up to kTicksPerDay, which the remainder turns into 0.
  ticks_ =
      static_cast<uint32_t>(std::lround(seconds * kTicksPerDay / kSecondsPerDay)) % kTicksPerDay;
}

uint32_t TestHost::ticks() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

void TestHost::queue_key(std::string key) {
  std::lock_guard lock(mutex_);
  keys_.push_back(std::move(key));
}

void TestHost::type_ahead(std::string key) {
  std::lock_guard lock(mutex_);
  typed_ahead_.push_back(std::move(key));
}

// The machine is installed before the thread starts (TestPc does it), so the
// program sees it without the thread writing the global again.
void TestHost::start(std::function<void()> program) {
  threaded_ = true;
  thread_ = std::thread([this, program = std::move(program)] {
    try {
      program();
    } catch (const ProgramEnded&) {
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  });
}

bool TestHost::wait_for_poll(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Finishing also ends the wait, so polling_ tells a program that wants a key from one that is
  // over.
  return changed_.wait_for(lock, timeout, [this] { return polling_ || finished_; }) && polling_;
}

void TestHost::press(std::string key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
    // Cleared here, not just by the woken thread, so a wait_for_poll right after this cannot see
    // the old poll.
    polling_ = false;
  }
  changed_.notify_all();
}

bool TestHost::wait_for_end(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool done = changed_.wait_for(lock, timeout, [this] { return finished_; });
  lock.unlock();
  if (done && thread_.joinable()) thread_.join();
  return done;
}

bool TestHost::ended() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void TestHost::clear_records() {
  tones.clear();
  port_reads.clear();
  interrupt_flags.clear();
  interrupt_calls.clear();
  list_bars.clear();
  packet_lists.clear();
}

std::string TestPc::row_text(int row, int first, int last) const {
  return Cells(first, last, [&](int column) { return char_at(row, column); });
}

std::string TestPc::row_attrs(int row, int first, int last) const {
  return Cells(first, last, [&](int column) { return attr_at(row, column); });
}

}  // namespace mopkit
