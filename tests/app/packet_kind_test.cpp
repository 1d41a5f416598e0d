/*
 * Runs the step that settles whether the program works on QWK or REP packets, and the function
 * that turns that kind into a search path. Each case builds a fresh emulated PC: the command tail
 * goes in through its configuration, keys are queued or pressed on its host, and the answer is
 * read from the kind string and the screen. The search path cases set the working directory
 * instead, since the path starts from the current DOS directory.
 */
#include "app/packet_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::DosPathOf;
using test_support::TempDir;

using KeyList = std::vector<std::string_view>;

// The step on the program's thread; the result outlives the machine, which
// stops the thread when it goes.
struct KindRun {
  explicit KindRun(std::string tail) : pc(MachineConfig{.command_tail = std::move(tail)}) {}

  bool run(const KeyList& keys) {
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start([this] { ChoosePacketKind(kind); });
    return pc.host.wait_for_end();
  }
  // The question is 20 characters long and fills columns 30 to 49 of row 10; it is still on the
  // screen after the step ends.
  bool prompted() const { return pc.row_text(10, 30, 49) == "What file extension?"; }

  // Declared ahead of pc because members are destroyed in reverse order and the thread started in
  // run() writes to this string.
  std::string kind;
  TestPc pc;
};

TEST(ChoosePacketKind, TheCommandLineNamesTheKindOrThePromptAsks) {
  struct Case {
    std::string tail;
    std::string kind;  // Enter takes the first word should the prompt ask
    bool prompted;
  };
  // Case and surrounding blanks do not matter, but the tail has to be exactly one known word: part
  // of a word, a second word or a tab with more text brings up the prompt.
  const Case cases[] = {
      {" QWK", "QWK", false},    {" rep", "REP", false},    {"   Qwk", "QWK", false},
      {" QWK  ", "QWK", false},  {"", "QWK", true},         {" ZIP", "QWK", true},
      {" QWK.REP", "QWK", true}, {" QWK REP", "QWK", true}, {" QW", "QWK", true},
      {" QWK\tX", "QWK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail \"" + c.tail + "\"");
    KindRun step(c.tail);
    ASSERT_TRUE(step.run({kKeyEnter}));
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.prompted(), c.prompted);
    // Without the prompt the step draws nothing: the banner would stay.
    if (!c.prompted) {
      EXPECT_EQ(step.pc.row_text(1), std::string(80, ' '));
    }
  }
}

TEST(ChoosePacketKind, ThePromptScreen) {
  KindRun step("");
  TestPc& pc = step.pc;
  pc.host.start([&step] { ChoosePacketKind(step.kind); });
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.row_text(1, 1, 13), " MOPKIT 1.0  ");
  EXPECT_EQ(pc.row_text(10), std::string(29, ' ') + "What file extension?" + std::string(31, ' '));
  EXPECT_EQ(pc.attr_at(10, 30), 0x0F);
  EXPECT_EQ(pc.row_text(12, 32, 47), "\xC9\xCD .EXT \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(pc.row_text(13, 32, 47), "\xBA  QWK    REP  \xBA");
  // Columns 34 and 41 hold the blanks just before QWK and REP: the highlight of the first word
  // takes in that blank, while the second word has none.
  EXPECT_EQ(pc.attr_at(13, 34), 0x70);
  EXPECT_EQ(pc.attr_at(13, 41), 0x0F);
  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
}

TEST(ChoosePacketKind, TheChosenWordGivesTheKind) {
  struct Case {
    const char* name;
    KeyList keys;
    std::string kind;
  };
  const Case cases[] = {
      {"first word", {kKeyEnter}, "QWK"},
      {"second word", {kKeyRight, kKeyEnter}, "REP"},
      {"round to the first again", {kKeyRight, kKeyRight, kKeyEnter}, "QWK"},
      {"left to the second", {kKeyLeft, kKeyEnter}, "REP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KindRun step(" ZIP");
    ASSERT_TRUE(step.run(c.keys));
    EXPECT_EQ(step.kind, c.kind);
  }
}

TEST(BuildSearchPath, FromTheCurrentDirectory) {
  TempDir dir;
  TestPc pc(MachineConfig{.working_dir = dir.path()});
  std::string search_dir;
  std::string search_spec;
  BuildSearchPath("QWK", search_dir, search_spec);
  EXPECT_EQ(search_dir, DosPathOf(dir.path()));
  EXPECT_EQ(search_spec, DosPathOf(dir.path()) + "\\*.QWK");
}

TEST(BuildSearchPath, AtTheRootNoSecondBackslash) {
  TempDir dir;
  // Too deep for DOS's 63 characters: drive C: is rooted here.
  const auto deep = dir.dir("dddddddd/dddddddd/dddddddd/dddddddd/dddddddd/dddddddd/dddddddd");
  // Seven names of eight characters and six separators already make 62 characters, so the
  // temporary directory in front takes the path over the limit.
  TestPc pc(MachineConfig{.working_dir = deep});
  std::string search_dir;
  std::string search_spec;
  BuildSearchPath("REP", search_dir, search_spec);
  EXPECT_EQ(search_dir, "C:\\");
  EXPECT_EQ(search_spec, "C:\\*.REP");
}

}  // namespace
}  // namespace mopkit
