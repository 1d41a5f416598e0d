/*
 * Measures how long the toolkit's Pause really lasts and how much processor time it takes. A
 * machine is set up on a pseudo-terminal, with a second thread emptying the other end, and Pause
 * runs between two readings of the clock and of the thread's processor time. The readings are then
 * turned into clock ticks, seconds, lateness within the last tick and processor share.
 */
#include "bench/pause_lengths.h"

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core/pc_clock.h"
#include "platform/pc/pc.h"
#include "platform/terminal/bios_clock.h"
#include "platform/terminal/terminal_host.h"
#include "screen/screen_writer.h"

namespace mopkit::bench {
namespace {

std::chrono::nanoseconds SinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return SinceLocalMidnight(now);
}

// Counts the calling thread alone, user and system time together, so the reader thread's work
// stays out of the share.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Gives nullopt when no pseudo-terminal can be opened.
std::optional<PauseLength> MeasurePause(int seconds) {
  int master = -1;
  int slave = -1;
  winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return std::nullopt;
  // The terminal's side reads whatever the host draws.
  std::atomic<bool> done{false};
  // Without a reader the terminal's buffer could fill up and block the host's writes, which would
  // lengthen the pause.
  std::thread reader([master, &done] {
    std::array<char, 4096> bytes{};
    while (!done && read(master, bytes.data(), bytes.size()) > 0) {
    }
  });
  std::optional<PauseLength> result;
  {
    TerminalHost host(slave, slave, TerminalInfo{.colours = 16}, TerminalSize{25, 80});
    Pc pc(host, MachineConfig{});
    InstallMachine(&pc);
    // Start early in a tick, so that the run before the pause shares it.
    const auto in_tick = SinceMidnight();
    std::this_thread::sleep_for(TickStart(TickAt(in_tick) + 1) - in_tick);
    Pause(0);
    const auto start = SinceMidnight();
    const double cpu_before = ThreadCpuSeconds();
    Pause(static_cast<int16_t>(seconds));
    const auto end = SinceMidnight();
    const double cpu = ThreadCpuSeconds() - cpu_before;
    // Taken out while pc still exists, since pc is destroyed at the end of this block.
    InstallMachine(nullptr);
    const uint32_t first = TickAt(start);
    const uint32_t last = TickAt(end);
    const double wall = std::chrono::duration<double>(end - start).count();
    // Adding a day's ticks before the remainder carries the count over midnight: from two ticks
    // before it to tick 3 makes 5.
    result = PauseLength{
        .ticks = static_cast<int>((last + kTicksPerDay - first) % kTicksPerDay),
        .seconds = wall,
        .late_ms = std::chrono::duration<double, std::milli>(end - TickStart(last)).count(),
        .cpu_share = cpu / wall};
  }
  done = true;
  close(slave);  // the reader's next read fails
  reader.join();
  close(master);
  return result;
}

}  // namespace mopkit::bench
