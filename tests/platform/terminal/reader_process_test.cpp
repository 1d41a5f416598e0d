/*
 * Runs short /bin/sh scripts as the helper of a ReaderProcess and checks what comes back, what the
 * helper inherits and how it ends. Start() gives the helper the packet's descriptor as its
 * standard input; the caller polls output_fd(), calls read_available() until it is true, and then
 * asks for answer().
 */
#include "platform/terminal/reader_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

// Runs `script` under sh as a reader of a file holding `input`, and waits
// for its end.
std::optional<std::string> AnswerOf(const std::string& script, const std::string& input = "") {
  TempDir dir;
  const int file = ::open(dir.file("packet", input).c_str(), O_RDONLY | O_CLOEXEC);
  auto reader = ReaderProcess::Start("/bin/sh", {"-c", script}, file);
  ::close(file);
  // A text of its own, so a failed start cannot pass for the missing answer that some cases
  // expect.
  if (!reader) return "did not start";
  while (!reader->read_available()) {
    pollfd ready{reader->output_fd(), POLLIN, 0};
    ::poll(&ready, 1, 5000);
  }
  return reader->answer();
}

TEST(ReaderProcess, OnlyOneLineFromAHelperThatEndedWellIsAnAnswer) {
  struct Case {
    const char* script;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"echo '1 QWK read'", "1 QWK read"},
      {"read line; echo \"$line\"", "the packet"},  // the file is its standard input
      {"echo ok; exit 3", std::nullopt},
      {"echo ok; kill -SEGV $$", std::nullopt},
      {"echo one; echo two", std::nullopt},
      {"printf 'no newline'", std::nullopt},
      {"", std::nullopt},
      {"head -c 5000 /dev/zero | tr '\\0' x; echo", std::nullopt},  // more than an answer holds
      {"echo on stderr >&2; echo ok", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(AnswerOf(c.script, "the packet\n"), c.answer);
  }
}

TEST(ReaderProcess, TheHelperHoldsNoOtherDescriptorAndNoBlockedSignal) {
  // Left open across exec on purpose, as a launcher's terminal might be.
  const int inherited = ::open("/dev/null", O_RDONLY);
  // Below 3 are the standard streams, which the helper has anyway, so looking for the descriptor
  // there would prove nothing.
  ASSERT_GE(inherited, 3);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigset_t before;
  // A signal mask is kept across fork and exec. Left alone, SIGTERM, signal 15, would show in the
  // helper as 0000000000004000.
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const std::string fd = "/proc/$$/fd/" + std::to_string(inherited);
  const auto answer = AnswerOf("if [ -e " + fd + " ]; then printf 'inherited '; fi; " +
                               "grep SigBlk /proc/$$/status | tr -d '\\t'");
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(inherited);
  EXPECT_EQ(answer, "SigBlk:0000000000000000");
}

TEST(ReaderProcess, OneThatGoesBeforeItsEndIsKilledAndReaped) {
  TempDir dir;
  const int file = ::open(dir.file("packet").c_str(), O_RDONLY | O_CLOEXEC);
  // With exec the sleep takes over the shell's process, so pid() names the sleep itself and no
  // child is left running.
  auto reader = ReaderProcess::Start("/bin/sh", {"-c", "exec sleep 100"}, file);
  ::close(file);
  ASSERT_TRUE(reader);
  const pid_t pid = reader->pid();
  EXPECT_FALSE(reader->read_available());
  reader.reset();
  // Signal 0 only asks whether the process exists. A killed child not yet waited for still does,
  // so ESRCH proves both.
  EXPECT_EQ(::kill(pid, 0), -1) << "still there, or not reaped";
  EXPECT_EQ(errno, ESRCH);
}

TEST(ReaderProcess, AMissingProgramDoesNotStart) {
  // The failure shows in Start() itself, as a null pointer, not later as a missing answer.
  EXPECT_EQ(ReaderProcess::Start("/nonexistent/mopkit-packet-reader", {}, 0), nullptr);
}

}  // namespace
}  // namespace mopkit
