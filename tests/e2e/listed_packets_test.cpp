// What the list offers and what a delete removes, on real directories: only
// packets of the kind, and only the file that was listed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

namespace fs = std::filesystem;

// How long the program waits for a paste's end before it gives up on it.
constexpr milliseconds kPasteStall{5000};

// Pads the name with blanks to 12 columns, the widest 8.3 name, because the screen is read back at
// a fixed width: "ONE.REP" becomes its 7 characters and 5 blanks. A longer name would be cut.
std::string NameStrip(std::string_view name) {
  std::string cell(name);
  cell.resize(12, ' ');
  return cell;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tags the first `count` rows of the list, then presses Enter.
void TagFirstRowsAndEnter(PtySession& session, int count) {
  const TerminalScreen& screen = session.screen();
  for (int row = 0; row < count; ++row) {
    // The bar starts on the first row and a blank leaves it where it is, so Down is needed only
    // between rows: a count of 2 sends blank, Down, blank.
    if (row > 0) session.press(VTERM_KEY_DOWN);
    session.type(" ");
    const int screen_row = kListTop + 1 + row;
    // Each tag mark is awaited before the next key. A failed ASSERT returns from this helper
    // alone: Enter is not sent, but the calling test goes on.
    ASSERT_TRUE(session.wait_until([&] {
      return screen.cell(screen_row, kStripColumn).ch == U'>';
    })) << screen.dump();
  }
  session.settle();
  session.press(VTERM_KEY_ENTER);
}

// `expected`: 0 when every tagged packet went, 1 when one was kept.
void ExpectNormalEnd(PtySession& session, int expected = 0) {
  const TerminalScreen& screen = session.screen();
  EXPECT_TRUE(session.wait_for_text(12, 21, kThanks)) << screen.dump();
  const auto status = session.wait_for_exit();
  // Without a status there is nothing to dereference below, hence ASSERT here and EXPECT around
  // it.
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), expected);
  EXPECT_TRUE(LeftTerminalAsFound(session));
}

// REP has to match the whole extension, in either case: two.rep is listed as TWO.REP, while
// .report and .repo merely begin with it and old.rep.bak has it in the middle. The directory is
// compared again after the delete, so a wider pattern there would show even when the list is
// right.
TEST(ListedPackets, NamesThatOnlyStartLikeTheKindAreNeitherListedNorDeleted) {
  PacketDir dir;
  for (const char* name :
       {"quarterly.report", "notes.repo", "archive.qwkz", "ONE.REP", "two.rep", "old.rep.bak"}) {
    dir.add({.name = name, .size = 10});
  }
  PtySession session(LaunchIn(dir, {"REP"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();

  // Two rows, then the frame's bottom.
  EXPECT_EQ(screen.text(kListTop + 1, kStripColumn + 1, 12), NameStrip("ONE.REP"));
  EXPECT_EQ(screen.text(kListTop + 2, kStripColumn + 1, 12), NameStrip("TWO.REP"));
  EXPECT_TRUE(ShowsText(screen, kListTop + 3, 15, "╚", kGrey, kBlack)) << screen.dump();

  TagFirstRowsAndEnter(session, 2);
  for (const char* name : {"ONE.REP", "TWO.REP"}) {
    const std::string deleting = DeletingLine(dir, name);
    EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  }
  ExpectNormalEnd(session);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"archive.qwkz", "notes.repo", "old.rep.bak",
                                                   "quarterly.report"}));
}

// The change falls between the reading of the list and the delete. The packet keeps its name and
// its size of 100 bytes in each case, so neither can tell the new mail from the listed packet.
TEST(ListedPackets, APacketChangedWhileTheListWaitsIsReportedAndKept) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {{"replaced by a new file of the same name",
                         [](const fs::path& packet) {
                           const fs::path fresh = packet.parent_path() / "fresh.tmp";
                           WriteFile(fresh, std::string(100, 'N'));
                           fs::rename(fresh, packet);
                         }},
                        {"removed and written again",
                         [](const fs::path& packet) {
                           // The file system may give the new file the inode number just freed, so
                           // that number alone may not reveal the change.
                           fs::remove(packet);
                           WriteFile(packet, std::string(100, 'N'));
                         }},
                        {"rewritten in place, same size", [](const fs::path& packet) {
                           // Opening for both reading and writing does not truncate, so this stays
                           // the same file with the same size. What moves is its modification
                           // time, away from the fixed default that PacketDir gave it.
                           std::fstream file(packet,
                                             std::ios::binary | std::ios::in | std::ios::out);
                           file << std::string(100, 'N');
                         }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "MYBBS.QWK", .size = 100});
    dir.add({.name = "OTHER.QWK", .size = 5});
    PtySession session(LaunchIn(dir, {"QWK"}));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(LaunchToList(session)) << screen.dump();
    ASSERT_EQ(screen.text(kListTop + 1, kStripColumn + 1, 12), NameStrip("MYBBS.QWK"));

    // Fresh mail arrives while the user tags.
    c.change(dir.path() / "MYBBS.QWK");
    TagFirstRowsAndEnter(session, 2);

    const std::string refused = CantFindLine(dir, "MYBBS.QWK");
    EXPECT_TRUE(session.wait_for_text(12, CentredColumn(refused), refused)) << screen.dump();
    // A refused packet does not stop the run: the second tagged one is still deleted, and the exit
    // status of 1 records the one kept.
    const std::string deleting = DeletingLine(dir, "OTHER.QWK");
    EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
    ExpectNormalEnd(session, 1);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"MYBBS.QWK"}));
    EXPECT_EQ(ReadFile(dir.path() / "MYBBS.QWK"), std::string(100, 'N'));
  }
}

// Pasted text is no keys: its blank would tag the packet under the bar and
// its line end delete it at once. The keys typed around it still count.
TEST(ListedPackets, APasteWhileTheListWaitsDeletesNothing) {
  PacketDir dir;
  dir.add({.name = "FIRST.QWK", .size = 1234});
  dir.add({.name = "SECOND.QWK", .size = 5678});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();

  // Down and Up leave the bar on the first packet; the paste's end marker
  // comes in a write of its own; after a pause (keys in the burst of its end
  // would be the paste's), Down and a blank tag the second.
  session.send("\x1b[B\x1b[A\x1b[200~hello world\r\x1b[2");
  session.send("01~");
  session.pump_for(milliseconds(250));
  session.send("\x1b[B ");
  ASSERT_TRUE(session.wait_until([&] {
    return screen.cell(kListTop + 2, kStripColumn).ch == U'>';
  })) << screen.dump();
  session.settle();
  EXPECT_NE(screen.cell(kListTop + 1, kStripColumn).ch, U'>') << screen.dump();
  EXPECT_EQ(screen.text(kListTop, 18, CodePoints(kListTitle)), kListTitle) << screen.dump();
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"FIRST.QWK", "SECOND.QWK"}));

  session.press(VTERM_KEY_ENTER);
  const std::string deleting = DeletingLine(dir, "SECOND.QWK");
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  ExpectNormalEnd(session);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"FIRST.QWK"}));
}

// A paste whose end never comes never locks the keyboard: Ctrl+C hammered
// at it ends the program at once; after five seconds of quiet the keys work
// again, and the rest of the paste, when it comes, is still no keys.
TEST(ListedPackets, APasteWithoutItsEndLeavesTheKeyboardAlive) {
  struct Case {
    const char* what;
    bool wait_out;  // wait for the paste to be given up on, then Enter
  };
  for (const Case& c : {Case{"Ctrl+C hammered", false}, Case{"waited out", true}}) {
    SCOPED_TRACE(c.what);
    PacketDir dir;
    dir.add({.name = "FIRST.QWK", .size = 1234});
    PtySession session(LaunchIn(dir, {"QWK"}));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(LaunchToList(session)) << screen.dump();
    session.send("\x1b[200~pasted with no end ");
    if (!c.wait_out) {
      for (int i = 0; i < 5; ++i) session.send("\x03");
      const auto status = session.wait_for_exit();
      ASSERT_TRUE(status) << screen.dump();
      EXPECT_EQ(status->shell_status(), 130);
    } else {
      session.pump_for(kPasteStall + milliseconds(500));
      session.send(" \r\x1b[201~");  // the rest of the paste: no tag, no Enter
      session.settle();
      EXPECT_NE(screen.cell(kListTop + 1, kStripColumn).ch, U'>') << screen.dump();
      session.press(VTERM_KEY_ENTER);
      ExpectNormalEnd(session);
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"FIRST.QWK"});
  }
}

TEST(ListedPackets, AnEightyByTwentyFourTerminalRunsTheWholeFlow) {
  PacketDir dir;
  dir.add({.name = "FIRST.QWK", .size = 1234});
  dir.add({.name = "SECOND.QWK", .size = 5678});
  // With no argument the program asks for the kind first, so LaunchToList, which expects the list
  // straight after the banner, does not fit here.
  Launch launch = LaunchIn(dir, {});
  launch.rows = 24;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

  ASSERT_EQ(WaitForScreen(session, 10, 30, kPrompt), Reached::kScreen) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  TagFirstRowsAndEnter(session, 1);
  const std::string deleting = DeletingLine(dir, "FIRST.QWK");
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(deleting), deleting)) << screen.dump();
  ExpectNormalEnd(session);
  EXPECT_TRUE(WroteNoStrayControl(session));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"SECOND.QWK"}));
}

}  // namespace
}  // namespace mopkit::e2e
