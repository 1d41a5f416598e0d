// The helper as the program runs it: a packet on standard input, one line or
// nothing on standard output, never a word on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/packet_reader/packet_contents.h"
#include "platform/packet_reader/packet_reader.h"
#include "tests/support/packet_fixtures.h"
#include "tests/support/temp_dir.h"

// POSIX leaves this declaration to the program. It hands the helper the same environment the test
// runs in.
extern char** environ;

namespace mopkit {
namespace {

struct HelperRun {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;
  std::string err;
};

// Reads until end of file; a read error ends the loop in the same way and gives back what came so
// far.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// Runs the helper with `input` on standard input (a file; the reader is
// streamed either way) and the two outputs on files read back after it ends.
HelperRun RunHelper(const std::vector<std::string>& arguments, const std::string& input = "") {
  const test_support::TempDir dir;
  const int in = ::open(dir.file("IN", input).c_str(), O_RDONLY);
  const int out = ::open(dir.file("OUT").c_str(), O_RDWR);
  const int err = ::open(dir.file("ERR").c_str(), O_RDWR);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These take effect in the child alone, so the test's own standard streams stay as they are.
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  std::vector<std::string> words = {MOPKIT_PACKET_READER_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so that vector must not change before the
  // spawn. The null pointer added next ends the list.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  HelperRun run;
  pid_t child = 0;
  // If the spawn fails, status stays -1 and both texts stay empty, which no test here accepts as
  // an exit status.
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code has a meaning only after a normal exit; a helper killed by a signal keeps -1.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::lseek(out, 0, SEEK_SET);
  ::lseek(err, 0, SEEK_SET);
  // The helper wrote through descriptors that share their offset with these. Without the two
  // rewinds, reading would begin at the end of what it wrote and give nothing.
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  for (const int fd : {in, out, err}) ::close(fd);
  return run;
}

// The test process spawns the helper directly, so its own ID is the parent ID the helper has to
// find.
std::string OurPid() { return std::to_string(::getpid()); }

TEST(PacketReaderHelper, WritesOneLineOfWhatThePacketHolds) {
  const std::string packet = test_support::ZipArchive(
      {{"CONTROL.DAT", test_support::ControlDat("MY BBS", "MYBBS", "01-02-2024"), true},
       {"MESSAGES.DAT", test_support::MessagesDat({1, 2, 5}), true}});
  // The last two inputs are no archives, yet the helper still ends with 0 and writes a line: the
  // verdict travels in the line, not in the exit status.
  const struct {
    const char* type;
    std::string packet;
  } cases[] = {{"QWK", packet}, {"REP", packet}, {"QWK", "not an archive"}, {"REP", ""}};
  for (const auto& c : cases) {
    const HelperRun run = RunHelper({c.type, OurPid()}, c.packet);
    EXPECT_EQ(run.status, 0) << c.type;
    EXPECT_EQ(run.err, "") << c.type;
    ASSERT_TRUE(run.out.ends_with('\n')) << run.out;
    const std::string line = run.out.substr(0, run.out.size() - 1);
    const auto contents = FromLine(line);
    // An ASSERT, because the value is dereferenced below.
    ASSERT_TRUE(contents) << line;
    const PacketType type = std::string_view(c.type) == "QWK" ? PacketType::kQwk : PacketType::kRep;
    // Parsing the helper's line must give back what the same bytes yield when read in this
    // process, so no field may be lost on the way.
    EXPECT_EQ(*contents, ReadPacketBytes({reinterpret_cast<const unsigned char*>(c.packet.data()),
                                          c.packet.size()},
                                         type));
  }
}

TEST(PacketReaderHelper, ReadsNothingForAParentThatIsNotItsOwn) {
  // The next process ID cannot be that of the spawning test, so the helper must end with 1 and
  // print nothing.
  const HelperRun run = RunHelper({"QWK", std::to_string(::getpid() + 1)}, "x");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out + run.err, "");
}

TEST(PacketReaderHelper, RefusesBadArgumentsWithoutAWord) {
  // Each row breaks the rules once: too few or too many words, a type not spelt exactly, or a
  // process ID that is empty, not all digits, zero or too large. The twenty nines do not fit in 64
  // bits.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"QWK"},
      {"ZIP", OurPid()},
      {"qwk", OurPid()},
      {"QWK", ""},
      {"QWK", "pid"},
      {"QWK", OurPid() + "x"},
      {"QWK", "-" + OurPid()},
      {"QWK", "0"},
      {"QWK", "99999999999999999999"},
      {"QWK", OurPid(), "extra"},
  };
  for (const auto& arguments : cases) {
    const HelperRun run = RunHelper(arguments);
    // Status 2 keeps bad arguments apart from the wrong parent, which gives 1.
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out + run.err, "") << ::testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace mopkit
