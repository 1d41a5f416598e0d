/*
 * Runs the cleanup pass on a simulated PC whose working directory is a real temporary one, then
 * checks the screen, the files left, the tones and the time taken. PassRun runs it on the host's
 * program thread, so that a test can press keys and read the screen in between. WatchedPass runs
 * it to its end on the calling thread, with a host that copies the screen at chosen moments. In
 * both, BuildSearchPath fills the directory and pattern that RunCleanupPass then takes, and the
 * tests build their expected messages from that same directory.
 */
#include "app/cleanup_pass.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/packet_kind.h"
#include "app/run.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/test_host/test_host.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

using KeyList = std::vector<std::string_view>;

// The whole alert, compared tone by tone. Its first pitch differs from the other two, which lets
// ScreenWatchHost know an alert by its first tone.
const std::vector<ToneRecord> kAlert = {{1000, 1.0F}, {1500, 1.0F}, {600, 1.0F}};

std::string Blank() { return std::string(80, ' '); }

// The difference is unsigned, so from_tick must not be the later one: it would wrap round to a
// huge number of seconds.
double SecondsBetween(uint32_t from_tick, uint32_t to_tick) {
  return (to_tick - from_tick) * 86400.0 / kTicksPerDay;
}

// A screen row as it should read: blanks, the given characters at their
// columns, and the text centred as ShowText centres it.
std::string RowWith(const std::string& centred, std::vector<std::pair<int, char>> cells = {}) {
  std::string row = Blank();
  for (const auto& [column, character] : cells) row[static_cast<size_t>(column - 1)] = character;
  // The index counts from 0, so the text starts at column 40 - size / 2. The 25 characters of "No
  // .QWK files were found." start at 39 - 12 = 27, which is column 28. Above 79 characters the
  // subtraction wraps and replace throws.
  row.replace(static_cast<size_t>(39 - centred.size() / 2), centred.size(), centred);
  return row;
}

// The cleanup pass in a directory on the program's thread; the results
// outlive the machine, which stops the thread when it goes.
struct PassRun {
  explicit PassRun(const std::filesystem::path& dir, std::string packet_kind = "QWK")
      : kind(std::move(packet_kind)), pc(MachineConfig{.working_dir = dir}) {}

  // The keys are queued before the thread starts, so the pass finds them waiting in this order.
  // The thread keeps a pointer to this object, which must therefore stay where it is until the
  // pass is over.
  void start(const KeyList& keys = {}) {
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start([this] {
      BuildSearchPath(kind, search_dir, search_spec);
      RunCleanupPass(kind, search_dir, search_spec);
    });
  }
  // For passes that need no look at the screen halfway. The thread writes search_dir, so tests
  // read it only after wait_for_end or wait_for_poll has returned.
  bool run(const KeyList& keys = {}) {
    start(keys);
    return pc.host.wait_for_end();
  }

  std::string kind;
  std::string search_dir;
  std::string search_spec;
  // Must stay the last member: members are destroyed in reverse order, and the thread uses the
  // strings above until the machine stops it.
  TestPc pc;
};

TEST(CleanupPass, NoPacketsOfTheKindShowTheNoticeAndEndTheProgram) {
  TempDir dir;
  dir.add_file("notes.txt");
  dir.add_file("reply.rep");
  // A directory whose name fits the pattern must not count as a packet either.
  dir.dir("folder.qwk");
  PassRun pass(dir.path());
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run());

  EXPECT_TRUE(pc.host.program_ended);
  EXPECT_EQ(pc.host.tones, kAlert);
  EXPECT_EQ(pc.row_text(1, 1, 12), " MOPKIT 1.0 ");
  // The corner, two rule characters, the ten of the title, 37 more and the other corner make 51,
  // the width from column 15 to 65.
  EXPECT_EQ(pc.row_text(9, 15, 65), "\xC9\xCD\xCD[ Notice ]" + std::string(37, '\xCD') + "\xBB");
  EXPECT_EQ(pc.row_text(10), RowWith("No .QWK files were found.", {{15, '\xBA'}, {65, '\xBA'}}));
  EXPECT_EQ(pc.row_text(11, 15, 65), "\xC8" + std::string(49, '\xCD') + "\xBC");
  EXPECT_EQ(pc.attr_at(10, 28), 0x0F);
  EXPECT_EQ(pc.attr_at(9, 18), 0x07);
  // Rows 8 and 12 touch the frame above and below, so a frame drawn a row too high or too low
  // would show here.
  for (const int row : {2, 8, 12, 25}) EXPECT_EQ(pc.row_text(row), Blank()) << row;
  // The cursor is left just after the notice.
  EXPECT_EQ(pc.machine.cursor().row, 10);
  EXPECT_EQ(pc.machine.cursor().column, 53);
}

// Keeps the screen as it stood at the moments the pass shows a message: the
// scan's first call, each deletion and each alert.
class ScreenWatchHost : public TestHost {
 public:
  struct Shot {
    std::string moment;
    uint32_t ticks;
    std::vector<std::string> rows;  // rows[0] is screen row 1
  };

  void attach(Machine& machine) override {
    TestHost::attach(machine);
    machine_ = &machine;
  }
  void interrupt_called(uint8_t vector, const Registers& in) override {
    TestHost::interrupt_called(vector, in);
    if (vector != 0x21) return;
    // Function 4Eh of DOS interrupt 21h finds the first matching file. The flag keeps a single
    // shot, of the first such call, however often the pass makes it.
    if (HighByte(in.ax) == 0x4E && !scanned_) {
      scanned_ = true;
      keep("scan");
    }
    // Function 41h deletes the file whose zero-ended name is at DS:DX. Reading the name from the
    // machine's memory shows exactly what DOS was handed, blanks included.
    if (HighByte(in.ax) == 0x41) {
      keep("delete");
      deleted.push_back(machine_->memory().read_asciiz(in.ds, in.dx));
    }
  }
  void tone(int hertz, float ticks) override {
    // Only the first of the three tones matches, so one alert gives one shot. It is taken before
    // the base class handles the tone, and so carries the tick at which the alert begins.
    if (hertz == kAlert.front().hertz) keep("alert");
    TestHost::tone(hertz, ticks);
  }

  std::vector<Shot> shots;
  // The name each delete call was given at DS:DX.
  std::vector<std::string> deleted;

 private:
  // Copies the characters out, since the pass goes on to draw over them, and notes the tick so
  // that tests can measure from this moment. Colours are not kept.
  void keep(const std::string& moment) {
    Shot shot{moment, ticks(), {}};
    for (int row = 1; row <= kScreenRows; ++row) {
      std::string text;
      for (int column = 1; column <= 80; ++column) {
        text.push_back(static_cast<char>(machine_->cell_char(row, column)));
      }
      shot.rows.push_back(text);
    }
    shots.push_back(std::move(shot));
  }

  // Null until attach is called, which must come before the first interrupt or tone that takes a
  // shot.
  Machine* machine_ = nullptr;
  bool scanned_ = false;
};

// The pass run on this thread in a directory with the keys queued; the search
// directory it used and the screens at its moments.
struct WatchedPass {
  // The whole pass runs inside the constructor, so every key it needs has to be queued beforehand.
  // A pass that ends the program throws ProgramEnded, which sets ended; one that merely returns
  // leaves it false.
  WatchedPass(const std::filesystem::path& dir, const KeyList& keys) {
    for (const std::string_view key : keys) host.queue_key(std::string(key));
    Pc pc(host, MachineConfig{.working_dir = dir});
    InstallMachine(&pc);
    std::string search_spec;
    try {
      BuildSearchPath("QWK", search_dir, search_spec);
      RunCleanupPass("QWK", search_dir, search_spec);
    } catch (const ProgramEnded&) {
      ended = true;
    }
    // The machine is a local of this constructor, so the installed pointer has to be cleared
    // before it goes out of scope.
    InstallMachine(nullptr);
  }

  ScreenWatchHost host;
  std::string search_dir;
  bool ended = false;
};

// Three screen rows as they should read: a frame from left to right with the
// message centred as ShowText centres it, and nothing else.
std::vector<std::string> FramedRows(int left, int right, const std::string& message) {
  // The columns between the two sides. A frame from 12 to 69 has 56 inside; a message of 52 starts
  // at column 40 - 26 = 14 and ends at 65, leaving one blank before it and three after.
  const auto inner = static_cast<size_t>(right - left - 1);
  const auto at = static_cast<size_t>(left - 1);
  std::vector<std::string> rows(3, Blank());
  rows[0].replace(at, inner + 2, "\xC9" + std::string(inner, '\xCD') + "\xBB");
  rows[1].replace(static_cast<size_t>(39 - message.size() / 2), message.size(), message);
  rows[1][at] = '\xBA';
  rows[1][at + inner + 1] = '\xBA';
  rows[2].replace(at, inner + 2, "\xC8" + std::string(inner, '\xCD') + "\xBC");
  return rows;
}

// Rows top to top + 2 of a screen.
std::vector<std::string> RowsFrom(const std::vector<std::string>& screen, int top) {
  // Screen row 1 is element 0, so row top is element top - 1. The end is exclusive, which makes
  // three rows and needs top + 2 to be a row of the screen.
  return {screen.begin() + top - 1, screen.begin() + top + 2};
}

TEST(CleanupPass, TheSearchingLineStandsASecondBeforeTheScanAndTheNoticeThreeAfter) {
  TempDir dir;
  WatchedPass pass(dir.path(), {});
  ASSERT_TRUE(pass.ended);

  ASSERT_FALSE(pass.host.shots.empty());
  const ScreenWatchHost::Shot& scan = pass.host.shots.front();
  ASSERT_EQ(scan.moment, "scan");
  // C:\TMP\MKxxxxxx: a line of 52, wider than the usual frame of 15 to 66.
  ASSERT_EQ(pass.search_dir.size(), 15u);
  EXPECT_EQ(RowsFrom(scan.rows, 10),
            FramedRows(12, 69, "Searching for " + pass.search_dir + "\\*.QWK.  Please wait..."));
  EXPECT_GE(scan.ticks, 18u);  // one second of the virtual clock
  // The notice: the alert's three ticks, then three seconds.
  const double notice = SecondsBetween(scan.ticks, pass.host.ticks());
  EXPECT_GE(notice, 3.0);
  // The three ticks of the alert take about 0.16 seconds, so some 3.16 are expected, and the limit
  // leaves about four ticks to spare.
  EXPECT_LT(notice, 3.4);
}

TEST(CleanupPass, EachMessageStandsInsideAFrameWideEnoughForIt) {
  struct Case {
    const char* name;
    std::string below_temp;  // below C:\TMP\MKxxxxxx (15 characters)
    size_t dir_length;
    int search_left, search_right;
    std::string search_dir_shown;  // after C:\TMP\MKxxxxxx
    // One frame serves both the deletion and the refusal, so it is sized for the longer. With a
    // directory of 20 characters a refusal has 13 + 20 + 1 + 12 = 46, and the frame from 15 to 66
    // has 50 columns inside.
    int delete_left, delete_right;
    std::string delete_dir_shown, cant_find_dir_shown;
  };
  // A message may have 76 characters. With 20 for the directory the search line has 14 + 20 + 6 +
  // 17 = 57 and stays whole; with 40 it would have 77, one too many, so a directory in the middle
  // gives way to dots. The deletion line is shorter and still shows all 40.
  const Case cases[] = {
      {"20 characters: whole, wider frames", "dddd", 20, 10, 71, "\\DDDD", 15, 66, "\\DDDD",
       "\\DDDD"},
      {"40 characters: the search line shortened", "aaaaaaaa/bbbbbbbb/cccccc", 40, 2, 79,
       "\\...\\BBBBBBBB\\CCCCCC", 5, 76, "\\AAAAAAAA\\BBBBBBBB\\CCCCCC",
       "\\AAAAAAAA\\BBBBBBBB\\CCCCCC"},
      {"63 characters: all shortened, the screen's width",
       "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ff", 63, 4, 77, "\\...\\EEEEEEEE\\FF", 1, 80,
       "\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FF", "\\AAAAAAAA\\...\\DDDDDDDD\\EEEEEEEE\\FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto deep = dir.dir(c.below_temp);
    std::ofstream(deep / "a.qwk") << "mail";
    std::filesystem::permissions(deep / "a.qwk", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::ofstream(deep / "b.qwk") << "mail";
    // A is read-only and cannot be deleted, B can: a refusal, then a deletion.
    WatchedPass pass(deep, {kKeySpace, kKeyDown, kKeySpace, kKeyEnter});
    // The frames in the table hold only for directories of just these lengths, so a temporary
    // directory with a longer or shorter path stops the test here.
    ASSERT_EQ(pass.search_dir.size(), c.dir_length);
    EXPECT_FALSE(std::filesystem::exists(deep / "b.qwk"));
    const std::string temp = pass.search_dir.substr(0, 15);
    // The name cell goes to DOS as it is, blanks and all.
    EXPECT_EQ(pass.host.deleted, (std::vector<std::string>{pass.search_dir + "\\A.QWK       ",
                                                           pass.search_dir + "\\B.QWK       "}));

    const std::vector<ScreenWatchHost::Shot>& shots = pass.host.shots;
    // The search, the deletion of A, the alert when it is refused and the deletion of B. The loop
    // below indexes the shots by the expected moments, so a wrong number has to stop the test.
    ASSERT_EQ(shots.size(), 4u);
    struct Expected {
      std::string moment;
      int top, left, right;
      std::string message;
    };
    const Expected expected[] = {
        {"scan", 10, c.search_left, c.search_right,
         "Searching for " + temp + c.search_dir_shown + "\\*.QWK.  Please wait..."},
        {"delete", 11, c.delete_left, c.delete_right,
         "Deleting:  " + temp + c.delete_dir_shown + "\\A.QWK       "},
        {"alert", 11, c.delete_left, c.delete_right,
         "CAN'T FIND:  " + temp + c.cant_find_dir_shown + "\\A.QWK       "},
        // After the longer line above: nothing of it may stay.
        {"delete", 11, c.delete_left, c.delete_right,
         "Deleting:  " + temp + c.delete_dir_shown + "\\B.QWK       "},
    };
    for (size_t index = 0; index < std::size(expected); ++index) {
      const Expected& want = expected[index];
      SCOPED_TRACE(want.message);
      EXPECT_EQ(shots[index].moment, want.moment);
      EXPECT_LE(want.message.size(), 76u);
      EXPECT_EQ(RowsFrom(shots[index].rows, want.top),
                FramedRows(want.left, want.right, want.message));
      // Starts at row 2 because row 1 holds the title. All other rows outside the frame must be
      // blank, so nothing of the packet list or an earlier message may remain.
      for (int row = 2; row <= kScreenRows; ++row) {
        if (row < want.top || row > want.top + 2) {
          EXPECT_EQ(shots[index].rows[static_cast<size_t>(row - 1)], Blank()) << row;
        }
      }
    }
  }
}

TEST(CleanupPass, DeletesOnlyTheTaggedPacket) {
  TempDir dir;
  dir.add_file("first.qwk", 100);
  dir.add_file("second.qwk", 2048);
  PassRun pass(dir.path());
  TestPc& pc = pass.pc;
  pass.start();
  ASSERT_TRUE(pc.host.wait_for_poll());

  EXPECT_EQ(pc.row_text(4), RowWith("Use:  Up, Dn, Home, End, PgUp, PgDn to locate."));
  EXPECT_EQ(pc.row_text(5), RowWith("Use SPACEBAR to tag items to DELETE."));
  EXPECT_EQ(pc.row_text(6), RowWith("Press ENTER when all items are tagged."));
  EXPECT_EQ(pc.attr_at(4, 17), 0x0F);
  EXPECT_EQ(pc.row_text(8, 18, 59), "[FileName  -   Size   -   Date   -   Time]");
  // Twelve columns of name, two blanks and seven of size, aligned to the right, fill columns 17 to
  // 37. The comparison stops there, before the date and time.
  EXPECT_EQ(pc.row_text(9, 17, 37),
            "FIRST.QWK   "
            "  "
            "    100");
  EXPECT_EQ(pc.row_text(10, 17, 37),
            "SECOND.QWK  "
            "  "
            "   2048");
  EXPECT_EQ(pc.char_at(11, 15), 0xC8);  // two rows for two packets

  pc.host.press(std::string(kKeyDown));
  // Waiting until the program asks for a key again means that it has dealt with the last one, so
  // the screen can be read or the next key pressed.
  ASSERT_TRUE(pc.host.wait_for_poll());
  pc.host.press(std::string(kKeySpace));
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.char_at(10, 16), '>');
  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());

  EXPECT_TRUE(dir.exists("first.qwk"));
  EXPECT_FALSE(dir.exists("second.qwk"));
  EXPECT_FALSE(pc.host.program_ended);  // the farewell is the run's to show
  EXPECT_TRUE(pc.host.tones.empty());
  const std::string message = "Deleting:  " + pass.search_dir + "\\SECOND.QWK  ";
  // The message has 11 + 15 + 1 + 12 = 39 characters and a refusal would have 41. Both fit between
  // columns 16 and 65, the frame that the much shorter path at the root gets too.
  EXPECT_EQ(pc.row_text(11, 16, 65), "\xC9" + std::string(48, '\xCD') + "\xBB");
  EXPECT_EQ(pc.row_text(12), RowWith(message, {{16, '\xBA'}, {65, '\xBA'}}));
  EXPECT_EQ(pc.attr_at(12, 40), 0x0F);
  // Rows 4, 9 and 10 held the instructions and the list, which must be cleared away before the
  // message is drawn.
  for (const int row : {2, 4, 9, 10, 14}) EXPECT_EQ(pc.row_text(row), Blank()) << row;
}

// A refused deletion is reported as a file that cannot be found. One refusal sounds the alert
// once, and the file has to be there afterwards.
TEST(CleanupPass, AReadOnlyPacketCannotBeFoundAndStays) {
  TempDir dir;
  dir.add_file("locked.qwk", 10, true);
  PassRun pass(dir.path());
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run({kKeySpace, kKeyEnter}));

  EXPECT_TRUE(dir.exists("locked.qwk"));
  EXPECT_EQ(pc.host.tones, kAlert);
  const std::string message = "CAN'T FIND:  " + pass.search_dir + "\\LOCKED.QWK  ";
  EXPECT_EQ(pc.row_text(12), RowWith(message, {{16, '\xBA'}, {65, '\xBA'}}));
}

TEST(CleanupPass, APacketWithNoAttributesAtAllIsListedAndDeleted) {
  TempDir dir;
  dir.add_file("plain.qwk");
  // Attribute byte 00h, no archive bit, as a file server keeps it for a
  // packet that a DOS client's backup has cleared.
  const std::string path = (dir.path() / "plain.qwk").string();
  // The attribute's value is the four characters of the text, without a closing zero. Only a file
  // system that lacks such attributes skips the test; any other error fails it.
  if (::setxattr(path.c_str(), "user.DOSATTRIB", "0x00", 4, 0) != 0) {
    if (errno == ENOTSUP) GTEST_SKIP() << "the temporary file system keeps no user xattrs";
    FAIL() << "setxattr: " << std::strerror(errno);
  }
  PassRun pass(dir.path());
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run({kKeySpace, kKeyEnter}));

  EXPECT_FALSE(pc.host.program_ended) << "the notice that nothing was found";
  EXPECT_FALSE(dir.exists("plain.qwk"));
  const std::string message = "Deleting:  " + pass.search_dir + "\\PLAIN.QWK   ";
  EXPECT_EQ(pc.row_text(12), RowWith(message, {{16, '\xBA'}, {65, '\xBA'}}));
}

// The list holds 255 packets at most, as the test after this one shows with 300 files, so End
// lands on its very last entry. That P1254 stays shows the tag is not off by one.
TEST(CleanupPass, TheLastOf255PacketsIsListedAndDeleted) {
  TempDir dir;
  // P1001.QWK to P1255.QWK, in that order in the list.
  for (int number = 1001; number <= 1255; ++number) {
    // Starting at 1001 gives every name four digits, so the order by name is also the order by
    // number.
    dir.add_file("p" + std::to_string(number) + ".qwk");
  }
  PassRun pass(dir.path());
  ASSERT_TRUE(pass.run({kKeyEnd, kKeySpace, kKeyEnter}));

  EXPECT_FALSE(dir.exists("p1255.qwk"));
  EXPECT_TRUE(dir.exists("p1254.qwk"));
  EXPECT_TRUE(dir.exists("p1001.qwk"));
}

// The host hears which packets the list holds, by the paths the deletes
// name, while the list is up, and whether the table was full.
TEST(CleanupPass, TellsTheHostWhichPacketsItListsWhileTheListIsUp) {
  struct Case {
    int packets;
    size_t listed;
    bool full;
  };
  // One packet short of 255 must not report a full table, while 300 must be cut to 255 and
  // reported as full.
  for (const Case c : {Case{2, 2, false}, Case{254, 254, false}, Case{300, 255, true}}) {
    SCOPED_TRACE(c.packets);
    TempDir dir;
    for (int number = 1001; number < 1001 + c.packets; ++number) {
      dir.add_file("p" + std::to_string(number) + ".qwk");
    }
    PassRun pass(dir.path());
    TestPc& pc = pass.pc;
    pass.start();
    ASSERT_TRUE(pc.host.wait_for_poll());
    ASSERT_EQ(pc.host.packet_lists.size(), 1u);
    const auto& shown = pc.host.packet_lists[0];
    ASSERT_EQ(shown.paths.size(), c.listed);
    // As the table holds the names, blanks after them included.
    EXPECT_EQ(shown.paths.front(), pass.search_dir + "\\P1001.QWK   ");
    // Numbering starts at 1001, so the last of the listed packets is 1000 + listed: P1255 when 300
    // files are there.
    EXPECT_EQ(shown.paths.back(),
              pass.search_dir + "\\P" + std::to_string(1000 + c.listed) + ".QWK   ");
    EXPECT_EQ(shown.table_full, c.full);
    pc.host.press(std::string(kKeyEnter));
    ASSERT_TRUE(pc.host.wait_for_end());
    // Leaving the list tells the host a second time, now with no paths, so that it does not go on
    // taking the packets for listed.
    ASSERT_EQ(pc.host.packet_lists.size(), 2u);
    EXPECT_TRUE(pc.host.packet_lists[1].paths.empty()) << "the list has been left";
  }
}

TEST(CleanupPass, EachDeletionMessageStandsItsTime) {
  struct Case {
    const char* name;
    KeyList tagging;
    double seconds;  // from Enter to the end of the pass
    size_t alerts;
  };
  // A.QWK can be deleted, B.QWK is read-only.
  const Case cases[] = {
      {"nothing tagged", {}, 0.0, 0},
      {"a deleted packet: one second", {kKeySpace}, 1.0, 0},
      {"a refused packet: the alert, then two seconds", {kKeyDown, kKeySpace}, 2.0, 1},
      {"both", {kKeySpace, kKeyDown, kKeySpace}, 3.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.add_file("a.qwk");
    dir.add_file("b.qwk", 0, true);
    PassRun pass(dir.path());
    TestPc& pc = pass.pc;
    pass.start(c.tagging);
    ASSERT_TRUE(pc.host.wait_for_poll());
    // Read while the pass waits for a key, so the time measured starts at Enter and leaves out the
    // search and the tagging.
    const uint32_t enter = pc.host.ticks();
    pc.host.press(std::string(kKeyEnter));
    ASSERT_TRUE(pc.host.wait_for_end());

    const double seconds = SecondsBetween(enter, pc.host.ticks());
    EXPECT_GE(seconds, c.seconds);
    // The margin has to cover the alert's three ticks, about 0.16 seconds, which the table's
    // seconds leave out.
    EXPECT_LT(seconds, c.seconds + 0.4);
    EXPECT_EQ(pc.host.tones.size(), 3 * c.alerts);
  }
}

TEST(CleanupPass, NothingTaggedDeletesNothing) {
  TempDir dir;
  dir.add_file("a.qwk");
  dir.add_file("b.qwk");
  PassRun pass(dir.path());
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run({kKeyEnter}));

  EXPECT_TRUE(dir.exists("a.qwk"));
  EXPECT_TRUE(dir.exists("b.qwk"));
  EXPECT_EQ(pc.row_text(1, 1, 12), " MOPKIT 1.0 ");
  // The list and its instructions must be gone and no deletion message may have taken their place;
  // only the title in row 1 stays.
  for (int row = 2; row <= kScreenRows; ++row) EXPECT_EQ(pc.row_text(row), Blank()) << row;
}

TEST(CleanupPass, AtTheRootThePathHasOneBackslash) {
  TempDir dir;
  // Too deep for DOS's 63 characters: drive C: is rooted here.
  const auto deep = dir.dir("dddddddd/dddddddd/dddddddd/dddddddd/dddddddd/dddddddd/dddddddd");
  std::ofstream(deep / "root.rep") << "reply";
  // The only pass here for the other kind of packet, which shows that the pattern follows the kind
  // given.
  PassRun pass(deep, "REP");
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run({kKeySpace, kKeyEnter}));

  EXPECT_FALSE(std::filesystem::exists(deep / "root.rep"));
  EXPECT_EQ(pc.row_text(12), RowWith("Deleting:  C:\\ROOT.REP    ", {{16, '\xBA'}, {65, '\xBA'}}));
}

TEST(CleanupPass, ALongDirectoryIsShortenedOnScreenOnly) {
  TempDir dir;
  // C:\TMP\MKxxxxxx and five more: 60 characters, which DOS can hold.
  const auto deep = dir.dir("aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee");
  std::ofstream(deep / "deep.qwk") << "mail";
  PassRun pass(deep);
  TestPc& pc = pass.pc;
  ASSERT_TRUE(pass.run({kKeySpace, kKeyEnter}));

  ASSERT_EQ(pass.search_dir.size(), 60u);
  EXPECT_FALSE(std::filesystem::exists(deep / "deep.qwk"));
  // Sized for the longer line of a refusal as well: 72 characters.
  const std::string shown = "Deleting:  " + pass.search_dir.substr(0, 15) +
                            "\\...\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\DEEP.QWK    ";
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(pc.row_text(row), FramedRows(2, 79, shown)[static_cast<size_t>(row - 11)]) << row;
  }
}

TEST(PathMessage, ShortensOnlyWhatWouldNotFitInTheMiddleOfTheDirectory) {
  struct Case {
    const char* name;
    std::string prefix, dir, file, suffix, line;
  };
  // 47 characters: the drive's two and five times nine. With "\\BBBB" the deletion line has 11 +
  // 52 + 1 + 12 = 76 and stays whole; with one B more it has 77 and loses a directory, which
  // brings it down to 72.
  const std::string five = "C:\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA";
  const Case cases[] = {
      {"short", "Deleting:  ", "C:\\MAIL", "FOO.QWK     ", "", "Deleting:  C:\\MAIL\\FOO.QWK     "},
      {"root", "Deleting:  ", "C:\\", "FOO.QWK     ", "", "Deleting:  C:\\FOO.QWK     "},
      {"exactly 76 stays whole", "Deleting:  ", five + "\\BBBB", "FOO.QWK     ", "",
       "Deleting:  " + five + "\\BBBB\\FOO.QWK     "},
      {"shortened to exactly 76", "Deleting:  ", five + "\\B\\CCCCCCC", "FOO.QWK     ", "",
       "Deleting:  C:\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\...\\AAAAAAAA\\B\\CCCCCCC\\FOO.QWK     "},
      {"77 loses the middle", "Deleting:  ", five + "\\BBBBB", "FOO.QWK     ", "",
       "Deleting:  C:\\AAAAAAAA\\AAAAAAAA\\...\\AAAAAAAA\\AAAAAAAA\\BBBBB\\FOO.QWK     "},
      {"searching", "Searching for ",
       "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG", "*.QWK",
       ".  Please wait...",
       "Searching for C:\\AAAAAAAA\\BBBBBBBB\\...\\FFFFFFFF\\GG\\*.QWK.  Please wait..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = PathMessage(c.prefix, c.dir, c.file, c.suffix);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 76u);
  }
}

TEST(RunMopkit, TheWholeRunEndsWithTheFarewell) {
  TempDir dir;
  dir.add_file("keep.qwk");
  dir.add_file("drop.qwk");
  // The packet kind comes from the command line here, in small letters and after the blank that
  // DOS leaves in front of the arguments.
  TestPc pc(MachineConfig{.command_tail = " qwk", .working_dir = dir.path()});
  // DROP.QWK comes first in DOS's order.
  for (const std::string_view key : {kKeySpace, kKeyEnter}) pc.host.queue_key(std::string(key));
  pc.host.start([] { RunMopkit(); });
  ASSERT_TRUE(pc.host.wait_for_end());

  EXPECT_TRUE(pc.host.program_ended);
  EXPECT_FALSE(dir.exists("drop.qwk"));
  EXPECT_TRUE(dir.exists("keep.qwk"));
  // Row 1 is blank as well, unlike after the pass alone, because the farewell clears the title
  // too.
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(pc.row_text(row), Blank()) << row;
  EXPECT_EQ(pc.attr_at(1, 1), 0x0F);
}

}  // namespace
}  // namespace mopkit
