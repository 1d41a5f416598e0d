// Find first / find next through the emulated DOS against one plain readdir
// pass over the same directory, in the same run; and what a large parent
// directory adds to the start of a run below it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "biosutil/directory_scan.h"
#include "biosutil/dos_paths.h"
#include "platform/core/machine.h"
#include "platform/test_host/test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

// A directory of empty files: one in `packet_every` a packet, the rest
// message files, half with 8.3 names and half with long names alike in their
// first characters, which all need aliases.
class PacketDirectory {
 public:
  explicit PacketDirectory(int entries, int packet_every = 333) {
    std::string pattern = (fs::temp_directory_path() / "scan-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::array<char, 32> name{};
    for (int i = 0; i < entries; ++i) {
      if (i % packet_every == 0) {
        std::snprintf(name.data(), name.size(), "P%07d.QWK", i / packet_every);
      } else if (i % 2 == 0) {
        std::snprintf(name.data(), name.size(), "m%07d.txt", i);
      } else {
        std::snprintf(name.data(), name.size(), "message-%06d.txt", i);
      }
      const int fd = ::open((path_ / name.data()).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  ~PacketDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

PacketDirectory& Directory(int entries) {
  static std::map<int, std::unique_ptr<PacketDirectory>> made;
  auto& slot = made[entries];
  if (!slot) slot = std::make_unique<PacketDirectory>(entries);
  return *slot;
}

int ReaddirPass(const fs::path& path) {
  int seen = 0;
  DIR* directory = ::opendir(path.c_str());
  while (const dirent* entry = ::readdir(directory)) {
    benchmark::DoNotOptimize(entry->d_name[0]);
    ++seen;
  }
  ::closedir(directory);
  return seen;
}

int FindPass() {
  std::string buffer;
  int16_t result = 0;
  int found = 0;
  mopkit::FindFirst("*.QWK", buffer, result, 0x3F);
  while (result == 0) {
    ++found;
    mopkit::FindNext("*.QWK", buffer, result, 0x3F);
  }
  return found;
}

void BM_Readdir(benchmark::State& state) {
  const auto& directory = Directory(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReaddirPass(directory.path()));
}

// One machine for the whole run, as the program has: its name tables are
// made by the first search and only looked up after.
void BM_FindFirstNext(benchmark::State& state) {
  const auto& directory = Directory(static_cast<int>(state.range(0)));
  mopkit::TestPc pc({.working_dir = directory.path()});
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindPass());
    pc.host.clear_records();
  }
}

BENCHMARK(BM_Readdir)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstNext)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// The first search of a run also names every entry of the directory.
double FirstSearchMilliseconds(int entries) {
  mopkit::TestPc pc({.working_dir = Directory(entries).path()});
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(FindPass());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The cleanup run's scan: half the directory packets, the table of 256 rows
// that the run passes, so that it keeps at most 255 of them.
constexpr int kScanTableRows = 256;
constexpr int kScanRepeats = 3;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long MaxResidentKib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct ScanFigures {
  double readdir_seconds = 0;
  double scan_seconds = 0;
  double scan_cpu_seconds = 0;
  double ls_cpu_seconds = 0;  // `ls -f`'s user and system time
  double peak_mib = 0;        // the scan's growth of the peak resident size
};

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU that `ls -f` (names only, unsorted) takes over the directory.
double LsCpuSeconds(const fs::path& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execlp("ls", "ls", "-f", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0) {
    return std::numeric_limits<double>::quiet_NaN();  // shows as nan, never as met
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The fastest of a few runs each; the scan as the run makes it, on a machine
// of its own (so its names are made by it), in a child process of its own so
// that its peak memory is its own.
ScanFigures MeasureScan(const PacketDirectory& directory) {
  ScanFigures figures{.readdir_seconds = 1e9,
                      .scan_seconds = 1e9,
                      .scan_cpu_seconds = 1e9,
                      .ls_cpu_seconds = 1e9,
                      .peak_mib = 0};
  for (int i = 0; i < kScanRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReaddirPass(directory.path()));
    figures.readdir_seconds = std::min(figures.readdir_seconds, Seconds(start));
    // A failed run of ls leaves its figure unknown (nan) for good.
    const double ls = LsCpuSeconds(directory.path());
    figures.ls_cpu_seconds = std::isnan(ls) ? ls : std::min(figures.ls_cpu_seconds, ls);
  }
  std::array<int, 2> pipe_ends{};
  if (::pipe(pipe_ends.data()) != 0) return figures;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const long before = MaxResidentKib();
    std::array<double, 3> result{1e9, 0, 1e9};
    for (int i = 0; i < kScanRepeats; ++i) {
      mopkit::TestPc pc({.working_dir = directory.path()});
      mopkit::FileTable table(kScanTableRows);
      std::string spec = "*.QWK";
      int16_t found = 0;
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = CpuSeconds();
      mopkit::ScanDirectory(spec, table, "AN", found);
      result[0] = std::min(result[0], Seconds(start));
      result[2] = std::min(result[2], CpuSeconds() - cpu_start);
      if (i == 0) result[1] = static_cast<double>(MaxResidentKib() - before) / 1024.0;
      benchmark::DoNotOptimize(found);
    }
    const auto written = ::write(pipe_ends[1], result.data(), sizeof result);
    ::_exit(written == sizeof result ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::array<double, 3> result{};
  if (child > 0 && ::read(pipe_ends[0], result.data(), sizeof result) == sizeof result) {
    figures.scan_seconds = result[0];
    figures.peak_mib = result[1];
    figures.scan_cpu_seconds = result[2];
  }
  ::close(pipe_ends[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return figures;
}

// The start of a run in `work`, a directory of the parent's: the first DOS
// call names the working directory's path, ancestors and all. The fastest of
// a few, each on a machine of its own.
double StartMilliseconds(const fs::path& parent) {
  const fs::path work = parent / "work";
  fs::create_directory(work);
  double fastest = 1e9;
  for (int i = 0; i < kScanRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    mopkit::TestPc pc({.working_dir = work});
    std::string directory;
    mopkit::GetCurrentDir(directory);
    benchmark::DoNotOptimize(directory);
    fastest = std::min(fastest, Seconds(start) * 1e3);
  }
  fs::remove(work);
  return fastest;
}

void ReportScans() {
  const std::vector<int> sizes = {10'000, 100'000, 1'000'000};
  std::vector<ScanFigures> figures;
  double start_large_parent = 0;
  for (const int entries : sizes) {
    const PacketDirectory directory(entries, 2);
    figures.push_back(MeasureScan(directory));
    if (entries == sizes.back()) start_large_parent = StartMilliseconds(directory.path());
    const auto& f = figures.back();
    std::printf(
        "cleanup scan, %d entries (half packets): %.1f ms, readdir %.1f ms, ratio %.2f "
        "(target at most 2); peak memory %.1f MiB\n",
        entries, f.scan_seconds * 1e3, f.readdir_seconds * 1e3, f.scan_seconds / f.readdir_seconds,
        f.peak_mib);
    std::printf(
        "cleanup scan, %d entries: CPU %.1f ms, `ls -f` %.1f ms, ratio %.2f (target at "
        "most 1)\n",
        entries, f.scan_cpu_seconds * 1e3, f.ls_cpu_seconds * 1e3,
        f.scan_cpu_seconds / f.ls_cpu_seconds);
  }
  for (size_t i = 1; i < sizes.size(); ++i) {
    std::printf(
        "cleanup scan growth %d -> %d entries: %.1fx, readdir %.1fx (target at most 10.5x)\n",
        sizes[i - 1], sizes[i], figures[i].scan_seconds / figures[i - 1].scan_seconds,
        figures[i].readdir_seconds / figures[i - 1].readdir_seconds);
  }
  std::printf(
      "cleanup scan peak memory, %d entries: %.1f MiB (target at most 32), %.0f bytes a "
      "packet\n",
      sizes.back(), figures.back().peak_mib,
      figures.back().peak_mib * 1024 * 1024 / (sizes.back() / 2.0));
  const PacketDirectory empty(0);
  const double start_small_parent = StartMilliseconds(empty.path());
  std::printf(
      "start-up below a parent of %d entries: %.2f ms, below a parent of one: %.2f ms; the large "
      "parent adds %.2f ms (target at most 10)\n",
      sizes.back(), start_large_parent, start_small_parent,
      start_large_parent - start_small_parent);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& t = reporter.times;
  const std::string small = "/" + std::to_string(kSmall);
  const std::string large = "/" + std::to_string(kLarge);
  if (t.contains("BM_Readdir" + large) && t.contains("BM_FindFirstNext" + large)) {
    std::printf("find first/next vs readdir, %d entries: %.2f (target at most 3)\n", kLarge,
                t["BM_FindFirstNext" + large] / t["BM_Readdir" + large]);
  }
  if (t.contains("BM_FindFirstNext" + small) && t.contains("BM_FindFirstNext" + large)) {
    std::printf("growth %d -> %d entries: find %.1fx, readdir %.1fx (linear: 10x)\n", kSmall,
                kLarge, t["BM_FindFirstNext" + large] / t["BM_FindFirstNext" + small],
                t["BM_Readdir" + large] / t["BM_Readdir" + small]);
  }
  std::printf("first search of a run (names made), %d entries: %.1f ms\n", kLarge,
              FirstSearchMilliseconds(kLarge));
  ReportScans();
  return 0;
}
