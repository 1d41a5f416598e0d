// What the real program costs in a terminal: CPU time against wall time
// over a whole run, the bytes written, CPU used and wakeups by the list of
// 255 packets, the length and cost of pauses on the terminal host, and the
// bytes and CPU of the tour's viewer and scrolling message. Runs the built
// binary in a pseudo-terminal and prints each figure against its target;
// exits 1 if one misses it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pause_lengths.h"
#include "platform/terminal/status_line.h"
#include "tests/support/packet_dir.h"
#include "tests/support/packet_fixtures.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tour_screens.h"

namespace mopkit::e2e {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

constexpr int kGreyBackground = 7;

struct Figure {
  std::string what;
  double value;
  double target;  // at most
  const char* unit;
  std::optional<double> at_least = std::nullopt;
  // For bytes written: the fewest that a writer knowing the screens before
  // and after could send (cursor moves, short skips, erases, at most one
  // scrolled region), as measured once in an 80x25 xterm-256color terminal.
  std::optional<double> floor = std::nullopt;
};

// Voluntary context switches of a process so far: each is a sleep it woke from.
std::optional<long> Wakeups(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("voluntary_ctxt_switches:")) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return std::nullopt;
}

double Seconds(std::chrono::nanoseconds time) { return duration<double>(time).count(); }

// The program as a user runs it, in `dir`: every figure is of its pauses at
// their real lengths, or measured across them, so none runs the fast clock
// that the tests' launches have.
Launch RealClockIn(const PacketDir& dir, std::vector<std::string> args) {
  Launch launch = LaunchIn(dir, std::move(args));
  launch.fast_clock = false;
  return launch;
}

// The same for the tour.
Launch RealClockTourIn(const std::filesystem::path& dir) {
  Launch launch = TourIn(dir);
  launch.fast_clock = false;
  return launch;
}

// Bytes written for one key, counted once the screen has shown its effect
// and the output has stopped; -1 when the effect did not show.
double BytesForKey(PtySession& session, VTermKey key, const std::function<bool()>& done) {
  session.settle();
  const size_t before = session.bytes_written();
  session.press(key);
  const bool shown = session.wait_until(done);
  session.settle();
  return shown ? static_cast<double>(session.bytes_written() - before) : -1.0;
}

// CPU time per wall time over the next 10 s, as a share of a core.
double CpuShareOver10s(PtySession& session) {
  const auto before = session.cpu_time();
  session.pump_for(milliseconds(10000));
  return 100 * Seconds(session.cpu_time() - before) / 10;
}

// Banner, searching, a list left at once with the Enter typed ahead, the
// farewell: the whole road but for deleting, almost all of it pauses.
std::optional<std::vector<Figure>> WholeRun() {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK", .size = 1000});
  PtySession session(RealClockIn(dir, {"QWK"}));
  if (!WaitForBanner(session)) return std::nullopt;
  session.press(VTERM_KEY_ENTER);
  if (!session.wait_for_exit(milliseconds(60000))) return std::nullopt;
  const double cpu = Seconds(session.cpu_time());
  const double wall = Seconds(session.wall_time());
  std::printf("whole run: %.2f s wall, %.3f s CPU (user and system)\n", wall, cpu);
  return std::vector<Figure>{{"whole run, CPU time per wall time", 100 * cpu / wall, 2, "%"}};
}

// Everything written up to the banner in full: the terminal's set-up and the
// first paint of the screen.
// The window title's push and text, which say what the run will do, are
// counted apart: they are as long as the directory's name.
size_t TitleBytes(const std::string& output) {
  const size_t push = output.find("\x1b[22;0t");
  const size_t title_end = push == std::string::npos ? push : output.find('\a', push);
  return title_end == std::string::npos ? 0 : title_end + 1 - push;
}

std::string TrimmedRow(const TerminalScreen& screen, int row);

// On 80x25, and on 80x30 with the status row below the picture: its floor
// is the picture's and the row's own text.
std::optional<std::vector<Figure>> BannerFirstPaint() {
  std::vector<Figure> figures;
  for (const int rows : {25, 30}) {
    PacketDir dir;
    Launch launch = RealClockIn(dir, {"QWK"});
    launch.rows = rows;
    PtySession session(launch);
    if (!WaitForBanner(session)) return std::nullopt;
    const std::string& output = session.output();
    const size_t title = TitleBytes(output);
    const double bytes = static_cast<double>(output.size() - title);
    if (rows == 25) {
      std::printf("the window title's push and text: %zu bytes\n", title);
      figures.push_back(
          {"first paint of the banner, beside the title", bytes, 990, "bytes", std::nullopt, 902});
      continue;
    }
    // The row's text, the move to it (ESC [ 26 H) and the terminal's own
    // colours (ESC [ m).
    const std::string status = TrimmedRow(session.screen(), kStatusRow);
    const double floor = 902 + 8 + static_cast<double>(status.size());
    figures.push_back({"first paint on 80x30, beside the title", bytes, floor * 1.03, "bytes",
                       std::nullopt, floor});
  }
  return figures;
}

void AddPackets(PacketDir& dir, int count) {
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 3 - number.size(), '0');
    // Sizes and times differ from row to row, as real packets' do.
    dir.add(
        {.name = "PK" + number + ".QWK",
         .size = static_cast<uintmax_t>(1000 + (i * 7919) % 3'000'000),
         .modified = {2020 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, (i * 7) % 60, (i * 2) % 60}});
  }
}

std::optional<std::vector<Figure>> ListOf255() {
  PacketDir dir;
  AddPackets(dir, 255);
  std::printf("list of 255 packets whose sizes and times differ from row to row\n");
  PtySession session(RealClockIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  if (!WaitForBanner(session)) return std::nullopt;
  if (WaitForScreen(session, kListTop, 18, kListTitle) != Reached::kScreen) {
    std::printf("the list did not show:\n%s", screen.dump().c_str());
    return std::nullopt;
  }
  const auto bar_on = [&screen](int window_row) {
    return [&screen, window_row] {
      return screen.cell(kListTop + window_row, kStripColumn + 4).background == kGreyBackground;
    };
  };
  const auto first_shown = [&screen](std::string name) {
    return [&screen, name] { return screen.text(kListTop + 1, kStripColumn + 1, 9) == name; };
  };

  std::vector<Figure> figures;
  figures.push_back({"one-row move of the cursor bar",
                     BytesForKey(session, VTERM_KEY_DOWN, bar_on(2)), 133, "bytes", std::nullopt,
                     133});
  for (int row = 3; row <= 10; ++row) BytesForKey(session, VTERM_KEY_DOWN, bar_on(row));
  figures.push_back({"one-line scroll of the list",
                     BytesForKey(session, VTERM_KEY_DOWN, first_shown("PK002.QWK")), 172, "bytes",
                     std::nullopt, 164});
  figures.push_back({"one PgDn page",
                     BytesForKey(session, VTERM_KEY_PAGEDOWN, first_shown("PK012.QWK")), 414,
                     "bytes", std::nullopt, 394});

  session.settle();
  const size_t bytes_before = session.bytes_written();
  const auto cpu_before = session.cpu_time();
  const auto wakeups_before = Wakeups(session.pid());
  session.pump_for(milliseconds(10000));
  const auto wakeups_after = Wakeups(session.pid());
  const double idle_cpu = Seconds(session.cpu_time() - cpu_before);
  std::printf("while waiting 10 s the list wrote %zu bytes\n",
              session.bytes_written() - bytes_before);
  figures.push_back({"CPU while the list waits 10 s", idle_cpu, 0.001, "s"});
  figures.push_back({"wakeups per second while it waits",
                     wakeups_before && wakeups_after
                         ? static_cast<double>(*wakeups_after - *wakeups_before) / 10
                         : -1.0,
                     0, "/s"});

  // A larger window: the whole list is drawn again.
  session.settle();
  const size_t before_resize = session.bytes_written();
  session.resize(30, 100);
  session.settle();
  figures.push_back({"full repaint of the list after a resize",
                     static_cast<double>(session.bytes_written() - before_resize), 4000, "bytes"});
  return figures;
}

std::optional<double> PeakMemoryMib(pid_t pid);

// The CPU a key costs in a list of 255 packets, in microseconds: bar moves
// down and back within the window, and PgDn and PgUp in turn once the bar is
// well inside the list; each key waited for until it shows. Also the CPU
// used from the start until the list was drawn, in milliseconds, and the
// wall time from the first byte written to the list.
struct KeyCpu {
  double to_list_ms;
  double pauses_ms;  // of it, what the pauses on the way cost
  double move_us;
  double page_us;
  double own_ms = 0;  // to the list, without the pauses
};

// `banner`: the program shows the banner first, whose 3 s pause tells what
// a second of pausing costs it, and so the pauses on its way to the list.
std::optional<KeyCpu> MeasureKeyCpu(const Launch& launch, bool banner) {
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  if (!session.wait_until([&] { return session.bytes_written() > 0; })) return std::nullopt;
  const auto first_byte = session.wall_time();
  double pause_share = 0;
  if (banner) {
    if (!WaitForBanner(session)) return std::nullopt;
    const auto cpu_before = session.cpu_time();
    const auto wall_before = session.wall_time();
    if (!session.wait_until([&] { return screen.text(12, 16, CodePoints(kReaders)) != kReaders; }))
      return std::nullopt;
    pause_share =
        Seconds(session.cpu_time() - cpu_before) / Seconds(session.wall_time() - wall_before);
  }
  if (!session.wait_for_text(kListTop, 18, kListTitle, milliseconds(20000))) return std::nullopt;
  const auto to_list = session.cpu_time();
  const auto waited = session.wall_time() - first_byte;
  if (!session.wait_for_text(kListTop + 10, kStripColumn + 1, "PK010.QWK")) return std::nullopt;
  session.settle(milliseconds(100));
  const auto bar_on = [&screen](int window_row) {
    return [&screen, window_row] {
      return screen.cell(kListTop + window_row, kStripColumn + 4).background == kGreyBackground;
    };
  };
  const auto key_cpu = [&](const std::function<bool()>& one_round, int keys) -> double {
    const auto before = session.cpu_time();
    for (int round = 0; round < keys / 2; ++round) {
      if (!one_round()) return -1;
    }
    session.settle(milliseconds(100));
    return 1e6 * Seconds(session.cpu_time() - before) / keys;
  };
  constexpr int kMoves = 200;
  const double move = key_cpu(
      [&] {
        session.press(VTERM_KEY_DOWN);
        if (!session.wait_until(bar_on(2))) return false;
        session.press(VTERM_KEY_UP);
        return session.wait_until(bar_on(1));
      },
      kMoves);
  for (int page = 0; page < 3; ++page) {
    session.press(VTERM_KEY_PAGEDOWN);
    session.settle(milliseconds(50));
  }
  constexpr int kPages = 60;
  const double page = key_cpu(
      [&] {
        for (const VTermKey key : {VTERM_KEY_PAGEDOWN, VTERM_KEY_PAGEUP}) {
          const size_t before = session.bytes_written();
          session.press(key);
          if (!session.wait_until([&] { return session.bytes_written() > before; })) return false;
          session.settle(milliseconds(20));
        }
        return true;
      },
      kPages);
  if (move < 0 || page < 0) return std::nullopt;
  return KeyCpu{1e3 * Seconds(to_list), 1e3 * pause_share * Seconds(waited), move, page};
}

// Another program started as the program would be, in `dir`.
Launch OtherIn(const PacketDir& dir, std::filesystem::path program, std::vector<std::string> args) {
  Launch launch = RealClockIn(dir, std::move(args));
  launch.program = std::move(program);
  return launch;
}

// Another build of the program to set beside this one, named by
// MOPKIT_BENCH_BEFORE (an earlier version, say); none when it is not set.
std::optional<std::filesystem::path> EarlierBuild() {
  const char* path = std::getenv("MOPKIT_BENCH_BEFORE");
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::filesystem::path(path);
}

// Medians of three rounds of each, the program and the ncurses checklist of
// the same rows (and an earlier build, if named) taking turns, so that a
// busy machine weighs on all alike.
std::optional<std::vector<Figure>> KeyCpuAgainstNcurses() {
  PacketDir dir;
  AddPackets(dir, 255);
  std::vector<KeyCpu> ours, reference, earlier;
  for (int round = 0; round < 3; ++round) {
    const auto mine = MeasureKeyCpu(RealClockIn(dir, {"QWK"}), true);
    const auto theirs = MeasureKeyCpu(OtherIn(dir, MOPKIT_REFERENCE_CHECKLIST, {}), false);
    if (!mine || !theirs) return std::nullopt;
    ours.push_back(*mine);
    reference.push_back(*theirs);
    if (const auto build = EarlierBuild()) {
      const auto then = MeasureKeyCpu(OtherIn(dir, *build, {"QWK"}), true);
      if (!then) return std::nullopt;
      earlier.push_back(*then);
    }
  }
  const auto median = [](std::vector<KeyCpu> runs, double KeyCpu::*figure) {
    std::sort(runs.begin(), runs.end(),
              [figure](const KeyCpu& a, const KeyCpu& b) { return a.*figure < b.*figure; });
    return runs[runs.size() / 2].*figure;
  };
  // Each run's CPU to the list without what its pauses cost it.
  for (std::vector<KeyCpu>* runs : {&ours, &earlier}) {
    for (KeyCpu& run : *runs) run.own_ms = run.to_list_ms - run.pauses_ms;
  }
  const double move = median(ours, &KeyCpu::move_us);
  const double page = median(ours, &KeyCpu::page_us);
  const double own = median(ours, &KeyCpu::own_ms);
  std::printf(
      "CPU per key, medians of 3: bar move %.0f us, PgDn/PgUp %.0f us, start to the list %.1f ms\n"
      "(%.1f ms of it in its pauses); the ncurses checklist of the same rows: %.0f us, %.0f us, "
      "%.1f ms\n",
      move, page, median(ours, &KeyCpu::to_list_ms), median(ours, &KeyCpu::pauses_ms),
      median(reference, &KeyCpu::move_us), median(reference, &KeyCpu::page_us),
      median(reference, &KeyCpu::to_list_ms));
  if (!earlier.empty()) {
    std::printf("the earlier build: %.0f us, %.0f us, %.1f ms (%.1f ms without the pauses)\n",
                median(earlier, &KeyCpu::move_us), median(earlier, &KeyCpu::page_us),
                median(earlier, &KeyCpu::to_list_ms), median(earlier, &KeyCpu::own_ms));
  }
  return std::vector<Figure>{
      {"CPU per bar move", move, 150, "us"},
      {"CPU per PgDn or PgUp", page, 180, "us"},
      {"own CPU to the drawn list, pauses out", own, 4, "ms"},
  };
}

// The peak memory of a C++ program that does nothing, linked as the program
// is, in MiB.
std::optional<double> EmptyProgramPeakMib() {
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    execl(MOPKIT_EMPTY_PROGRAM, MOPKIT_EMPTY_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// A row's text without the blanks after it.
std::string TrimmedRow(const TerminalScreen& screen, int row) {
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The rows below the picture on 80x30: what a move of the bar costs beyond
// its cost on 80x25 (only the packet row's changed cells), the memory at the
// list before any packet is read, and how long a 10 MB packet takes from the
// bar's rest to its description.
std::optional<std::vector<Figure>> PacketRows() {
  std::vector<Figure> figures;
  double move_on_25 = 0;
  for (const int rows : {25, 30}) {
    PacketDir dir;
    AddPackets(dir, 255);
    Launch launch = RealClockIn(dir, {"QWK"});
    launch.rows = rows;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    if (WaitForScreen(session, kListTop, 18, kListTitle) != Reached::kScreen) return std::nullopt;
    if (rows == 25) {
      const auto peak = PeakMemoryMib(session.pid());
      const auto empty = EmptyProgramPeakMib();
      if (!peak || !empty) return std::nullopt;
      std::printf(
          "peak memory at the list on 80x25 %.2f MiB; of a C++ program that does nothing, "
          "linked as it is, %.2f MiB\n",
          *peak, *empty);
      if (const auto build = EarlierBuild()) {
        PtySession then(OtherIn(dir, *build, {"QWK"}));
        if (WaitForScreen(then, kListTop, 18, kListTitle) != Reached::kScreen) return std::nullopt;
        if (const auto earlier_peak = PeakMemoryMib(then.pid())) {
          std::printf("the earlier build's peak memory at the list: %.2f MiB\n", *earlier_peak);
        }
      }
      figures.push_back({"peak memory at the list over that", *peak - *empty, 0.5, "MiB"});
    }
    // The first packet described: the bar has rested.
    if (rows == 30 && !session.wait_until([&] {
          return TrimmedRow(screen, kPacketRow).find("not a ZIP") != std::string::npos;
        })) {
      return std::nullopt;
    }
    session.settle();
    const std::string before = TrimmedRow(screen, kPacketRow);
    const double bytes = BytesForKey(session, VTERM_KEY_DOWN, [&] {
      return screen.cell(kListTop + 2, kStripColumn + 4).background == kGreyBackground &&
             (rows == 25 || TrimmedRow(screen, kPacketRow).starts_with("PK002.QWK"));
    });
    if (bytes < 0) return std::nullopt;
    if (rows == 25) {
      move_on_25 = bytes;
      continue;
    }
    const double floor = static_cast<double>(
        RowUpdateBytes(kPacketRow, before, TrimmedRow(screen, kPacketRow), screen.columns())
            .size());
    figures.push_back({"a move on 80x30 beyond one on 80x25", bytes - move_on_25, floor, "bytes",
                       std::nullopt, floor});
  }

  // 10 MB: a MESSAGES.DAT of 80,000 messages of one block, stored.
  PacketDir dir;
  test_support::WritePacketFile(
      dir.path() / "A.QWK",
      test_support::ZipArchive({{"CONTROL.DAT", test_support::ControlDat("SMALL", "S", "")},
                                {"MESSAGES.DAT", test_support::MessagesDat({1})}}));
  test_support::WritePacketFile(
      dir.path() / "B.QWK",
      test_support::ZipArchive(
          {{"CONTROL.DAT", test_support::ControlDat("LARGE", "L", "")},
           {"MESSAGES.DAT", test_support::MessagesDat(std::vector<unsigned>(80'000, 1))}}));
  Launch launch = RealClockIn(dir, {"QWK"});
  launch.rows = 30;
  launch.columns = 120;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  if (!session.wait_until(
          [&] { return TrimmedRow(screen, kPacketRow).find("SMALL") != std::string::npos; }))
    return std::nullopt;
  session.settle();
  const auto pressed = std::chrono::steady_clock::now();
  session.press(VTERM_KEY_DOWN);
  if (!session.wait_until([&] {
        return TrimmedRow(screen, kPacketRow).find("80000 messages") != std::string::npos;
      })) {
    std::printf("the large packet was not described:\n%s", screen.dump().c_str());
    return std::nullopt;
  }
  const double described = Seconds(std::chrono::steady_clock::now() - pressed);
  std::printf("a %.1f MB packet described %.3f s after the bar came to rest on it\n",
              static_cast<double>(std::filesystem::file_size(dir.path() / "B.QWK")) / 1e6,
              described);
  figures.push_back({"10 MB packet: the bar's rest to its description", described, 0.25, "s"});
  return figures;
}

// Pauses on the terminal host, each right after a zero-length pause in the
// same tick: a pause of s seconds ends as the ceil(18.2 s)-th tick after its
// first read begins, and costs next to nothing while it waits.
std::optional<std::vector<Figure>> PauseLengths() {
  std::vector<Figure> figures;
  for (const auto& [seconds, ticks] : {std::pair{1, 19}, std::pair{3, 55}}) {
    const auto pause = bench::MeasurePause(seconds);
    if (!pause) return std::nullopt;
    std::printf("a %d s pause: %.4f s, %d ticks, ended %.2f ms after the tick boundary\n", seconds,
                pause->seconds, pause->ticks, pause->late_ms);
    const std::string name = "ticks of a " + std::to_string(seconds) + " s pause";
    figures.push_back({name, static_cast<double>(pause->ticks), static_cast<double>(ticks), "ticks",
                       static_cast<double>(ticks)});
    figures.push_back({"CPU of that pause, per wall time", 100 * pause->cpu_share, 1, "%"});
  }
  return figures;
}

// Lines that fill the viewer's 72 columns, each unlike its neighbours, so
// that only a scroll of the terminal moves them cheaply.
std::string FullLines(int count) {
  const std::string_view words = "offline mail packets read at leisure and answered later ";
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    std::string line = "Line " + std::to_string(100 + i).substr(1) + ": ";
    for (size_t at = static_cast<size_t>(i) * 7; line.size() < 72; ++at) {
      line += words[at % words.size()];
    }
    lines += line + "\n";
  }
  return lines;
}

// The tour's viewer on that file, offered as README.MD, shown in the mode
// of the given place on the choice bar (1 by hand, 2 scrolling by itself).
std::unique_ptr<PtySession> OpenTourViewer(const test_support::TempDir& dir, int mode_place) {
  auto session = std::make_unique<PtySession>(RealClockTourIn(dir.path()));
  const TerminalScreen& screen = session->screen();
  if (!WaitForMenu(*session)) return nullptr;
  Choose(*session, kTextViewer);
  if (!WaitForPage(*session, "The text viewer")) return nullptr;
  session->press(VTERM_KEY_ENTER);
  if (!session->wait_for_text(11, 5, " Manual ")) return nullptr;
  for (int place = 1; place < mode_place; ++place) session->press(VTERM_KEY_RIGHT);
  session->press(VTERM_KEY_ENTER);
  if (!session->wait_for_text(kViewTop + 1, kViewTextColumn, "Line 01")) {
    std::printf("the viewer did not show:\n%s", screen.dump().c_str());
    return nullptr;
  }
  session->settle();
  return session;
}

std::optional<std::vector<Figure>> TourViewer() {
  test_support::TempDir dir("tb");
  dir.file("README.md", FullLines(40));
  std::printf("the tour's viewer on 40 lines of 72 columns, 19 shown\n");
  std::vector<Figure> figures;
  {
    auto session = OpenTourViewer(dir, 1);
    if (!session) return std::nullopt;
    const TerminalScreen& screen = session->screen();
    const double bytes = BytesForKey(*session, VTERM_KEY_DOWN, [&screen] {
      return screen.text(kViewTop + 1, kViewTextColumn, 7) == "Line 02";
    });
    figures.push_back(
        {"one-line scroll of the viewer by hand", bytes, 160, "bytes", std::nullopt, 155});
  }
  auto session = OpenTourViewer(dir, 2);
  if (!session) return std::nullopt;
  const double cpu = CpuShareOver10s(*session);
  // One line a second: 10 s on it is still scrolling, some 10 lines down,
  // short of its last first line, 22.
  const TerminalScreen& screen = session->screen();
  const std::string number = screen.text(kViewTop + 1, kViewTextColumn + 5, 2);
  const int first_shown =
      std::isdigit(number[0]) != 0 && std::isdigit(number[1]) != 0 ? std::stoi(number) : 0;
  if (first_shown < 6 || first_shown >= 22) {
    std::printf("the viewer did not scroll by itself for 10 s:\n%s", screen.dump().c_str());
    return std::nullopt;
  }
  figures.push_back({"viewer by itself, CPU per wall time", cpu, 2, "%"});
  return figures;
}

std::optional<std::vector<Figure>> TourMarquee() {
  test_support::TempDir dir("tb");
  PtySession session(RealClockTourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  if (!WaitForMenu(session)) return std::nullopt;
  Choose(session, kScrollingMessage);
  int turn = -1;
  // The characters the message turned by since the turn last seen.
  const auto next_turn = [&] {
    const int previous = turn;
    const bool moved = session.wait_until([&] {
      turn = MarqueeTurn(screen);
      return turn >= 0 && turn != previous;
    });
    const int length = static_cast<int>(kMarqueeText.size());
    return moved ? (turn - previous + length) % length : -1;
  };
  if (next_turn() < 0) {
    std::printf("the scrolling message did not show:\n%s", screen.dump().c_str());
    return std::nullopt;
  }
  const size_t bytes_before = session.bytes_written();
  const auto wall_before = session.wall_time();
  int steps = 0;
  while (steps < 20) {
    const int moved = next_turn();
    if (moved < 0) return std::nullopt;
    steps += moved;
  }
  const double bytes = static_cast<double>(session.bytes_written() - bytes_before) / steps;
  std::printf("scrolling message of %zu characters: %d steps in %.2f s\n", kMarqueeText.size(),
              steps, Seconds(session.wall_time() - wall_before));
  const double cpu = CpuShareOver10s(session);
  if (next_turn() < 0) return std::nullopt;
  return std::vector<Figure>{
      {"one step of the scrolling message", bytes, 72, "bytes", std::nullopt, 68},
      {"scrolling message, CPU per wall time", cpu, 2, "%"},
      // The share of a core over 10 s, as milliseconds.
      {"scrolling message, CPU per 10 s", cpu * 100, 18, "ms"}};
}

// Peak resident memory of a running process so far, in MiB.
std::optional<double> PeakMemoryMib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(line.find(':') + 1)) / 1024;
  }
  return std::nullopt;
}

// A file of `size` bytes with no line end: a text, then a hole of NULs.
constexpr std::string_view kLongLineStart = "The first characters of one long line";
void MakeSparseLine(const std::filesystem::path& path, uintmax_t size) {
  std::ofstream(path, std::ios::binary) << kLongLineStart;
  std::filesystem::resize_file(path, size);
}

// What reading the file costs at the least: one pass in reads of 64 KiB.
double PlainReadSeconds(const std::filesystem::path& path) {
  const auto start = std::chrono::steady_clock::now();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(64 * 1024);
  while (descriptor >= 0 && ::read(descriptor, buffer.data(), buffer.size()) > 0) {
  }
  if (descriptor >= 0) ::close(descriptor);
  return Seconds(std::chrono::steady_clock::now() - start);
}

void DropFromPageCache(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  ::close(descriptor);
}

// The tour's viewer, by hand, on a file named in its field; returns once
// the Enter that starts the reading has been sent.
std::unique_ptr<PtySession> StartTourViewerOn(const test_support::TempDir& dir,
                                              std::string_view name) {
  auto session = std::make_unique<PtySession>(RealClockTourIn(dir.path()));
  if (!WaitForMenu(*session)) return nullptr;
  Choose(*session, kTextViewer);
  if (!WaitForPage(*session, "The text viewer")) return nullptr;
  session->type(name);
  session->press(VTERM_KEY_ENTER);
  if (!session->wait_for_text(11, 5, " Manual ")) return nullptr;
  session->settle();
  session->press(VTERM_KEY_ENTER);
  return session;
}

// The viewer on a line of 100 MB without an end, against the viewer on 40
// short lines (memory) and a plain read of the file (time); then the time
// from a Ctrl+C to the end while a line of 64 GiB is read.
std::optional<std::vector<Figure>> TourLongLine() {
  test_support::TempDir dir("tb");
  dir.file("SHORT.TXT", FullLines(40));
  const auto one_line = dir / "ONELINE.TXT";
  MakeSparseLine(one_line, 100'000'000);
  MakeSparseLine(dir / "HUGE.TXT", uintmax_t{64} << 30);

  // Seconds from the Enter that starts the reading until the view shows the text.
  auto time_to_show = [](PtySession& session, std::string_view text) -> std::optional<double> {
    const auto start = std::chrono::steady_clock::now();
    if (!session.wait_for_text(kViewTop + 1, kViewTextColumn, text, milliseconds(60000))) {
      return std::nullopt;
    }
    return Seconds(std::chrono::steady_clock::now() - start);
  };
  auto short_view = StartTourViewerOn(dir, "SHORT.TXT");
  if (!short_view) return std::nullopt;
  const auto short_shown = time_to_show(*short_view, "Line 01");
  const auto short_peak = PeakMemoryMib(short_view->pid());
  short_view.reset();

  // Every measured read starts with none of the file in the page cache, and
  // after a first read has made the file system look up its layout; the
  // best of three stands for each, as the machine may be busy with others.
  PlainReadSeconds(one_line);
  double plain = 1e9;
  std::optional<double> long_shown;
  std::optional<double> long_peak;
  for (int round = 0; round < 3; ++round) {
    DropFromPageCache(one_line);
    plain = std::min(plain, PlainReadSeconds(one_line));
    DropFromPageCache(one_line);
    auto long_view = StartTourViewerOn(dir, "ONELINE.TXT");
    if (!long_view) return std::nullopt;
    const auto shown = time_to_show(*long_view, kLongLineStart);
    if (!shown) return std::nullopt;
    long_shown = std::min(long_shown.value_or(*shown), *shown);
    const auto peak = PeakMemoryMib(long_view->pid());
    if (!peak) return std::nullopt;
    long_peak = std::max(long_peak.value_or(*peak), *peak);
  }
  if (!short_shown || !long_shown || !short_peak || !long_peak) return std::nullopt;
  std::printf(
      "the tour's viewer: peak memory %.1f MiB on 40 short lines, %.1f MiB on a line of 100 MB;\n"
      "shown %.3f s and %.3f s after Enter; a plain read of the long one takes %.3f s\n",
      *short_peak, *long_peak, *short_shown, *long_shown, plain);

  auto huge_view = StartTourViewerOn(dir, "HUGE.TXT");
  if (!huge_view) return std::nullopt;
  huge_view->pump_for(milliseconds(300));
  if (!huge_view->running()) return std::nullopt;
  const auto interrupted = std::chrono::steady_clock::now();
  huge_view->send("\x03");
  if (!huge_view->wait_for_exit(milliseconds(60000))) return std::nullopt;
  const double to_end = Seconds(std::chrono::steady_clock::now() - interrupted);

  return std::vector<Figure>{
      {"viewer, 100 MB line: peak memory per 40 lines'", *long_peak / *short_peak, 1.1, "x"},
      // What showing the long line costs beyond showing the short lines.
      {"viewer, 100 MB line: reading per a plain read", (*long_shown - *short_shown) / plain, 3,
       "x"},
      {"Ctrl+C to the end while a line is read", to_end, 0.2, "s"},
  };
}

// The time from the start to the first byte on the terminal, against a
// shell's that echoes one word: medians of 7, the two taking turns.
std::optional<std::vector<Figure>> FirstByte() {
  PacketDir dir;
  AddPackets(dir, 255);
  const auto first_byte = [](const Launch& launch) -> std::optional<double> {
    PtySession session(launch);
    if (!session.wait_until([&] { return session.bytes_written() > 0; })) return std::nullopt;
    return Seconds(session.wall_time());
  };
  std::vector<double> ours, shell, empty, earlier;
  for (int round = 0; round < 7; ++round) {
    const auto mine = first_byte(RealClockIn(dir, {"QWK"}));
    const auto theirs = first_byte(OtherIn(dir, "/bin/sh", {"-c", "echo x"}));
    const auto runtime = first_byte(OtherIn(dir, MOPKIT_EMPTY_PROGRAM, {"x"}));
    if (!mine || !theirs || !runtime) return std::nullopt;
    ours.push_back(*mine);
    shell.push_back(*theirs);
    empty.push_back(*runtime);
    if (const auto build = EarlierBuild()) {
      if (const auto then = first_byte(OtherIn(dir, *build, {"QWK"}))) earlier.push_back(*then);
    }
  }
  if (!earlier.empty()) {
    std::sort(earlier.begin(), earlier.end());
    std::printf("the earlier build's first byte: %.2f ms\n", 1e3 * earlier[earlier.size() / 2]);
  }
  std::sort(ours.begin(), ours.end());
  std::sort(shell.begin(), shell.end());
  std::sort(empty.begin(), empty.end());
  const double mine = ours[ours.size() / 2];
  const double theirs = shell[shell.size() / 2];
  const double runtime = empty[empty.size() / 2];
  std::printf("first byte after the start: %.2f ms; sh -c 'echo x': %.2f ms\n", 1e3 * mine,
              1e3 * theirs);
  // What loading the libraries alone costs: the floor of any program linked so.
  std::printf(
      "a C++ program that does nothing, linked as it is, writes one byte in %.2f ms"
      " (%.2fx the shell's)\n",
      1e3 * runtime, runtime / theirs);
  return std::vector<Figure>{{"first byte per a shell's", mine / theirs, 1.2, "x"}};
}

struct Section {
  const char* name;
  std::optional<std::vector<Figure>> (*measure)();
};

// `only`: the names of the sections to run; none: all of them.
int Run(const std::vector<std::string_view>& only) {
  std::printf("program: %s\n", MopkitBinary().c_str());
  bool all_met = true;
  bool all_ran = true;
  const Section sections[] = {{"whole-run", WholeRun},     {"first-paint", BannerFirstPaint},
                              {"list", ListOf255},         {"key-cpu", KeyCpuAgainstNcurses},
                              {"packet-rows", PacketRows}, {"pauses", PauseLengths},
                              {"first-byte", FirstByte},   {"viewer", TourViewer},
                              {"message", TourMarquee},    {"long-line", TourLongLine}};
  for (const Section& section : sections) {
    if (!only.empty() && std::find(only.begin(), only.end(), section.name) == only.end()) continue;
    const auto figures = section.measure();
    if (!figures) {
      std::printf("FAIL: could not drive the program through this measurement\n");
      all_ran = false;
      continue;
    }
    for (const Figure& figure : *figures) {
      const bool met = figure.value >= figure.at_least.value_or(0) && figure.value <= figure.target;
      all_met = all_met && met;
      const std::string_view unit = figure.unit;
      const int decimals = unit == "bytes" || unit == "ticks" || unit == "us" ? 0 : 3;
      const bool exact = figure.at_least == figure.target;
      const std::string floor =
          figure.floor ? "  (floor " + std::to_string(static_cast<int>(*figure.floor)) + ")" : "";
      std::printf("%-42s %10.*f %-5s  target %s %-6g %s%s\n", figure.what.c_str(), decimals,
                  figure.value, figure.unit, exact ? "= " : "<=", figure.target,
                  met ? "PASS" : "FAIL", floor.c_str());
    }
  }
  if (!all_ran) return 2;
  return all_met ? 0 : 1;
}

}  // namespace
}  // namespace mopkit::e2e

// Arguments: the sections to run (whole-run, first-paint, list, key-cpu,
// packet-rows, pauses, first-byte, viewer, message, long-line); none: all.
int main(int argc, char** argv) {
  return mopkit::e2e::Run(std::vector<std::string_view>(argv + 1, argv + argc));
}
