/*
 * Drives a PacketPanel through a listing, moves of its bar and rests on a row, then compares the
 * texts it gives. Packets are small files in a temporary directory, reached through a fake lookup,
 * and a shell script that prints a fixed line stands in as the packet reader. Tests call list(),
 * bar() and rest() in that order, then wait on reading_fd() until take_reading() is true. Each run
 * of the script leaves a line in a scratch directory, which tells a fresh reading from a
 * remembered one.
 */
#include "platform/terminal/packet_panel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/packet_reader/packet_contents.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

namespace fs = std::filesystem;
using State = PacketFacts::State;
using test_support::TempDir;

// Packets in a directory of their own, listed by DOS paths C:\P\NAME.QWK
// whose host names are the names in lower case.
class FakeLookup : public PacketLookup {
 public:
  size_t matched() override { return matched_count; }
  // An entry in `states` wins over the file on disk, and a state other than kOpened leaves the
  // facts with no open descriptor and no filled status.
  PacketFacts open(const std::string& dos_path) override {
    const std::string name = HostName(dos_path);
    PacketFacts facts{.state = State::kOpened, .name = name};
    if (const auto odd = states.find(name); odd != states.end()) facts.state = odd->second;
    if (facts.state == State::kOpened) {
      facts.fd = OwnedFd(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
      ::fstat(facts.fd.get(), &facts.status);
    }
    return facts;
  }
  // fs::file_size throws when the file is missing, so a test must create each file whose size is
  // asked for.
  std::optional<int64_t> listed_size(const std::string& dos_path) override {
    return static_cast<int64_t>(fs::file_size(dir / HostName(dos_path)));
  }
  std::string size_words(int64_t bytes) override { return std::to_string(bytes) + " in all"; }
  void not_listed(size_t count) override { told_not_listed.push_back(count); }

  // C:\P\B.QWK followed by three spaces becomes b.qwk. With no backslash rfind gives npos, and
  // adding 1 wraps to 0, so the whole string is taken.
  static std::string HostName(const std::string& dos_path) {
    std::string name = dos_path.substr(dos_path.rfind('\\') + 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }

  TempDir dir;
  size_t matched_count = 0;
  std::map<std::string, State> states;
  std::vector<size_t> told_not_listed;
};

std::vector<std::string> Paths(std::initializer_list<const char*> names) {
  std::vector<std::string> paths;
  for (const char* name : names) paths.push_back(std::string("C:\\P\\") + name);
  return paths;
}

// A reader that notes each run in `runs` and answers `line` once it has
// read the whole packet.
std::string Reader(const TempDir& dir, const std::string& line, const std::string& before = "") {
  // The run is noted first, so one that `before` cuts short still counts. `line` sits between
  // single quotes in the script and must hold none itself.
  const fs::path script =
      dir.file("reader", "#!/bin/sh\necho \"$1 $2\" >> " + (dir / "runs").string() + "\n" + before +
                             "cat > /dev/null\necho '" + line + "'\n");
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

int Runs(const TempDir& dir) {
  // Before the first run there is no such file; getline then fails at once and the count is 0.
  std::ifstream in(dir / "runs");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// Waits for what is being read; false when nothing is.
bool TakeReading(PacketPanel& panel) {
  // Output can come in pieces, so a false take_reading() just means polling again until the
  // reading ends or its descriptor is gone.
  while (panel.reading_fd() >= 0) {
    pollfd ready{panel.reading_fd(), POLLIN, 0};
    ::poll(&ready, 1, 5000);
    if (panel.take_reading()) return true;
  }
  return false;
}

const std::string kBoardLine = ToLine({.verdict = PacketContents::Verdict::kRead,
                                       .board_name = "MY BBS",
                                       .board_id = "MYBBS",
                                       .messages = 3});

TEST(PacketPanel, CountsTheTagsAndWhatAFullListCouldNotHold) {
  struct Case {
    const char* what;
    size_t matched;
    bool full;
    std::string note;
    std::vector<size_t> told;
  };
  for (const Case& c :
       {Case{"all held", 3, false, "", {}}, Case{"a full list of every match", 3, true, "", {}},
        Case{"a full list of fewer", 300, true, "3 of 300 matching", {297}},
        // Matched names the list left out are not packets then.
        Case{"not full", 5, false, "", {}}}) {
    SCOPED_TRACE(c.what);
    FakeLookup lookup;
    lookup.dir.file("a.qwk", std::string(100, 'a'));
    lookup.dir.file("b.qwk", std::string(200, 'b'));
    lookup.dir.file("c.qwk", std::string(300, 'c'));
    lookup.matched_count = c.matched;
    PacketPanel panel(lookup, "/nonexistent");
    panel.list(Paths({"A.QWK", "B.QWK   ", "C.QWK"}), c.full);
    EXPECT_EQ(panel.note(), c.note);
    // Of 300 matches 3 are held, so 297 is reported once. Where nothing is left out the vector
    // must stay empty, so even a reported count of 0 would fail.
    EXPECT_EQ(lookup.told_not_listed, c.told);
    panel.bar(1, "000");
    EXPECT_EQ(panel.tagged_text(), "nothing tagged");
    // Each character tags the row at its place: 011 takes b.qwk and c.qwk, 200 + 300 = 500 bytes.
    panel.bar(2, "011");
    EXPECT_EQ(panel.tagged_text(), "2 tagged, 500 in all");
  }
}

TEST(PacketPanel, APacketIsReadOnceWhileItStaysTheFileThatWasRead) {
  FakeLookup lookup;
  const fs::path a = lookup.dir.file("a.qwk", "packet a");
  lookup.dir.file("b.qwk", "packet b");
  // The time is part of the text compared below, so it must be fixed.
  test_support::SetLocalTime(a, 2024, 1, 1, 9, 5, 0);
  TempDir scratch;
  PacketPanel panel(lookup, Reader(scratch, kBoardLine));
  panel.list(Paths({"A.QWK", "B.QWK"}), false);
  panel.bar(1, "00");
  panel.rest();
  EXPECT_EQ(panel.packet_text(), "") << "kept while the packet is read";
  EXPECT_TRUE(panel.patience());
  ASSERT_TRUE(TakeReading(panel));
  EXPECT_EQ(panel.packet_text(), "a.qwk · 8 bytes · 2024-01-01 09:05 · MY BBS (MYBBS), 3 messages");
  EXPECT_EQ(Runs(scratch), 1);

  panel.bar(2, "00");
  panel.rest();
  ASSERT_TRUE(TakeReading(panel));
  panel.bar(1, "00");
  panel.rest();
  EXPECT_EQ(panel.reading_fd(), -1) << "read already";
  EXPECT_EQ(panel.packet_text(), "a.qwk · 8 bytes · 2024-01-01 09:05 · MY BBS (MYBBS), 3 messages");
  EXPECT_EQ(Runs(scratch), 2);

  // Nine bytes in place of eight, so the size differs as well, however coarse the file system's
  // clock is.
  lookup.dir.file("a.qwk", "rewritten");
  panel.bar(2, "00");
  panel.bar(1, "00");
  panel.rest();
  EXPECT_TRUE(TakeReading(panel)) << "read again once it changed";
  EXPECT_EQ(Runs(scratch), 3);
  std::ifstream runs(scratch / "runs");
  std::string first;
  std::getline(runs, first);
  // The script noted its first two arguments: QWK and the id of the test's own process, which
  // holds the panel.
  EXPECT_EQ(first, "QWK " + std::to_string(::getpid()));
}

TEST(PacketPanel, WhatIsNotTheListedFileIsNeverRead) {
  struct Case {
    State state;
    std::string text;
  };
  for (const Case& c : {Case{State::kChanged, "a.qwk · changed since it was listed"},
                        Case{State::kNotAFile, "a.qwk · not a regular file"},
                        Case{State::kGone, "a.qwk · no longer there"},
                        Case{State::kUnreadable, "a.qwk · could not be read"}}) {
    SCOPED_TRACE(c.text);
    FakeLookup lookup;
    lookup.dir.file("a.qwk");
    lookup.states["a.qwk"] = c.state;
    TempDir scratch;
    PacketPanel panel(lookup, Reader(scratch, kBoardLine));
    panel.list(Paths({"A.QWK"}), false);
    panel.bar(1, "0");
    panel.rest();
    EXPECT_EQ(panel.packet_text(), c.text);
    EXPECT_EQ(panel.reading_fd(), -1);
    EXPECT_EQ(Runs(scratch), 0);
  }
}

TEST(PacketPanel, AReaderThatFailsOrIsMissingCouldNotRead) {
  struct Case {
    const char* what;
    std::string line;
    std::string before;
  };
  for (const Case& c :
       {Case{"a crash", kBoardLine, "kill -SEGV $$\n"},
        Case{"a line it could not have made", "1 kRead \x1b[2J", ""}, Case{"missing", "", ""}}) {
    SCOPED_TRACE(c.what);
    FakeLookup lookup;
    lookup.dir.file("a.qwk", "x");
    TempDir scratch;
    PacketPanel panel(lookup, c.line.empty() ? "/nonexistent" : Reader(scratch, c.line, c.before));
    panel.list(Paths({"A.QWK"}), false);
    panel.bar(1, "0");
    panel.rest();
    // The result is ignored because a reader that cannot be started may leave nothing to wait for.
    TakeReading(panel);
    // Only the ending is compared, as the file's time is not set here.
    EXPECT_TRUE(panel.packet_text().ends_with(" · could not be read")) << panel.packet_text();
  }
}

TEST(PacketPanel, AMoveStopsTheReadingAtOnce) {
  FakeLookup lookup;
  lookup.dir.file("a.qwk", "x");
  lookup.dir.file("b.qwk", "x");
  TempDir scratch;
  // The sleep comes before any output, so the reading is still going on when the bar moves.
  PacketPanel panel(lookup, Reader(scratch, kBoardLine, "sleep 100\n"));
  panel.list(Paths({"A.QWK", "B.QWK"}), false);
  panel.bar(1, "00");
  panel.rest();
  ASSERT_GE(panel.reading_fd(), 0);
  // A packet slow to read shows its name, size and time meanwhile.
  EXPECT_EQ(panel.packet_text(), "");
  EXPECT_TRUE(panel.show_facts());
  EXPECT_TRUE(panel.packet_text().starts_with("a.qwk · 1 byte · "));
  EXPECT_FALSE(panel.patience());
  panel.bar(1, "10");
  EXPECT_GE(panel.reading_fd(), 0) << "a tag is no move";
  // The descriptor must be gone when bar() returns; no rest() follows on b.qwk, so no new reading
  // can hide that.
  panel.bar(2, "10");
  EXPECT_EQ(panel.reading_fd(), -1);
  panel.list({}, false);
  EXPECT_FALSE(panel.listing());
}

}  // namespace
}  // namespace mopkit
