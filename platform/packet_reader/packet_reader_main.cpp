// mopkit-packet-reader QWK|REP PARENT_PID: reads one packet from standard
// input and writes what it holds as one ToLine line to standard output.
//
// A packet is a stranger's archive, so libarchive reads it here, in a process
// of its own that dies with its parent and is held to a second of CPU and a
// bounded address space; the parent trusts nothing of it but a line that
// FromLine accepts. Exit status: 0 with the line written, 1 when the parent
// had already gone, 2 for bad arguments, 3 when the line could not be made
// or written. Nothing ever goes to standard error.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

#include "platform/packet_reader/packet_contents.h"
#include "platform/packet_reader/packet_reader.h"

namespace {

constexpr int kParentGone = 1;
constexpr int kBadArguments = 2;
constexpr int kNoLine = 3;

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{.rlim_cur = soft, .rlim_max = hard};
  return ::setrlimit(resource, &limit) == 0;
}

// Standard error onto /dev/null, so that not even a library's message or the
// runtime's last words reach the parent's terminal.
void SilenceStandardError() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    if (null != STDERR_FILENO) ::close(null);
  } else {
    ::close(STDERR_FILENO);
  }
}

int Run(int argc, char** argv) {
  if (argc != 3) return kBadArguments;
  const std::string_view type_name = argv[1];
  if (type_name != "QWK" && type_name != "REP") return kBadArguments;
  const std::string_view pid_text = argv[2];
  pid_t parent = 0;
  const auto [end, error] =
      std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), parent);
  if (error != std::errc() || end != pid_text.data() + pid_text.size() || parent <= 0) {
    return kBadArguments;
  }
  // The parent may have died before the death signal was asked for.
  if (::getppid() != parent) return kParentGone;

  if (!SetLimit(RLIMIT_CPU, 1, 2)) return kNoLine;
#ifndef MOPKIT_NO_ADDRESS_LIMIT
  // Sanitizer builds go without: their shadow memory reserves terabytes.
  if (!SetLimit(RLIMIT_AS, rlim_t{256} << 20, rlim_t{256} << 20)) return kNoLine;
#endif

  const mopkit::PacketType type =
      type_name == "QWK" ? mopkit::PacketType::kQwk : mopkit::PacketType::kRep;
  const std::string line = mopkit::ToLine(mopkit::ReadPacket(STDIN_FILENO, type)) + "\n";
  // One write: a line shorter than PIPE_BUF reaches a pipe whole or not at all.
  const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
  return written == static_cast<ssize_t>(line.size()) ? 0 : kNoLine;
}

}  // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  SilenceStandardError();
  try {
    return Run(argc, argv);
  } catch (...) {
    return kNoLine;
  }
}
