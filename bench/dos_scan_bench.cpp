// Find first / find next through the emulated DOS against one plain readdir
// pass over the same directory, in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "biosutil/directory_scan.h"
#include "platform/core/machine.h"
#include "platform/test_host/test_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

// A directory of empty files: one in 333 a packet, the rest message files,
// half with 8.3 names and half with long names alike in their first
// characters, which all need aliases.
class PacketDirectory {
 public:
  explicit PacketDirectory(int entries) {
    std::string pattern = (fs::temp_directory_path() / "scan-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::array<char, 32> name{};
    for (int i = 0; i < entries; ++i) {
      if (i % 333 == 0) {
        std::snprintf(name.data(), name.size(), "PKT%05d.QWK", i / 333);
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
  return 0;
}
