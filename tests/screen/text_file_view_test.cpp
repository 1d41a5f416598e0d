/*
 * Checks reading a text file into an array of lines and showing such a file in a framed window,
 * with real files in a temporary directory that serves as the simulated PC's working directory.
 * The sign of the count ties the two halves together: a positive count means the whole file
 * fitted, a negative one that the array filled up first, and the view then puts asterisks in its
 * last line. The view runs on the test's own thread, so its keys have to be queued before it is
 * called.
 */
#include "screen/text_file_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"
#include "platform/text_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

std::string Repeat(size_t count, char c) { return std::string(count, c); }

// Lines "line 1" to "line <count>", each ended as given.
std::string Numbered(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + end;
  return text;
}

// The directory is declared first because the machine takes its path, and members are destroyed in
// reverse, so the machine is gone before its working directory.
class TextFileTest : public ::testing::Test {
 protected:
  TempDir scratch;
  TestPc pc{{.working_dir = scratch.path()}};
};

// The count is the number of lines stored, negated when the file has more than fit: 40 lines into
// 30 entries give -30, while three into three stay 3. LF and CR LF both end a line, even mixed in
// one file; a CR alone doesn't. Ctrl+Z ends the file: text before it on the same line is kept as a
// last line, but on its own it adds none.
TEST_F(TextFileTest, ReadLines) {
  const std::string long_line = Repeat(100'000, 'x');
  struct Case {
    const char* name;
    std::string contents;  // no file when "-"
    int capacity;
    int16_t count;
    std::vector<std::string> lines;  // entries 1 to |count|
  };
  const Case cases[] = {
      {"a missing file", "-", 10, 0, {}},
      {"one line", "only\r\n", 10, 1, {"only"}},
      {"three lines", Numbered(3), 10, 3, {"line 1", "line 2", "line 3"}},
      {"exactly the capacity", Numbered(3), 3, 3, {"line 1", "line 2", "line 3"}},
      {"more lines than the capacity", Numbered(40), 30, -30, {}},
      {"two lines into one entry", Numbered(2), 1, -1, {"line 1"}},
      {"an empty file", "", 10, 0, {}},
      {"only a Ctrl+Z", "\x1A", 10, 0, {}},
      {"lines ended by LF", "one\ntwo\n", 10, 2, {"one", "two"}},
      {"no end on the last line", "one\r\ntwo", 10, 2, {"one", "two"}},
      {"blank lines", "one\n\r\n\nfour\n", 10, 4, {"one", "", "", "four"}},
      {"a CR alone stays in the line", "one\rtwo\n", 10, 1, {"one\rtwo"}},
      {"Ctrl+Z after the last line", "one\r\ntwo\r\n\x1A", 10, 2, {"one", "two"}},
      {"Ctrl+Z inside a line", "one\r\ntw\x1Ao\r\nthree\r\n", 10, 2, {"one", "tw"}},
      {"a very long line", long_line + "\r\nend\r\n", 10, 2, {long_line, "end"}},
      {"bytes of the upper half", "\xC9\xCD\xBB\n", 10, 1, {"\xC9\xCD\xBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory and nothing deletes the file, so the missing file has to be
    // the first case.
    if (c.contents != "-") scratch.file("text.txt", c.contents);
    // Lines are stored from entry 1, so a capacity of n takes n + 1 entries.
    std::vector<std::string> lines(static_cast<size_t>(c.capacity) + 1);
    // No case expects 99, so a count that was never set shows up.
    int16_t count = 99;
    const int free_number = FreeFileNumber();
    ReadLines("TEXT.TXT", count, lines);
    EXPECT_EQ(count, c.count);
    for (size_t line = 1; line <= c.lines.size(); ++line) {
      SCOPED_TRACE(line);
      EXPECT_EQ(lines[line], c.lines[line - 1]);
    }
    EXPECT_EQ(FreeFileNumber(), free_number) << "the file is closed again";
  }
}

TEST_F(TextFileTest, ReadLinesFillsTheArrayToTheCapacity) {
  scratch.file("long.txt", Numbered(40, "\n"));
  std::vector<std::string> lines(31);
  int16_t count = 0;
  ReadLines("LONG.TXT", count, lines);
  EXPECT_EQ(count, -30);
  EXPECT_EQ(lines[1], "line 1");
  EXPECT_EQ(lines[30], "line 30");
}

TEST_F(TextFileTest, ReadLinesOfWhatIsNoFile) {
  scratch.dir("folder");
  // Gives the pattern "*.TXT" a file it could match, so a count of 0 shows that names are not
  // expanded.
  scratch.file("a.txt", "a\n");
  struct Case {
    const char* name;
    int16_t count;
  };
  for (const Case& c : {Case{"FOLDER", 0}, Case{"*.TXT", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines(5);
    int16_t count = 99;
    ReadLines(c.name, count, lines);
    EXPECT_EQ(count, c.count);
  }
}

// The view as a manual one closed at once with Esc (or never opened), the
// frame at row 3, column 5, 30 columns of text from column 6.
struct FileView {
  int16_t count = 99;
  int16_t visible = 10;
  void run(TestPc& pc, const std::string& name, int16_t capacity, bool key = true) {
    // Goes behind keys the test queued earlier, so those act on the view before Esc closes it.
    if (key) pc.host.queue_key(std::string(kKeyEsc));
    ViewTextFile(name, capacity, 3, 5, kBrightWhite, kGrey, kBlack, 1, count, visible, 30, "[File]",
                 0);
  }
};

TEST(ViewTextFile, ShowsTheLinesRead) {
  struct Case {
    const char* name;
    std::string contents;
    int16_t capacity;
    int16_t count;
    int16_t visible;
    std::vector<std::string> rows;  // columns 6-35 of the window's rows
    uint8_t marker;                 // column 37 of the first row
  };
  const Case cases[] = {
      {"one line", "only\r\n", 10, 1, 1, {"only" + Repeat(26, ' ')}, 8},
      {"three lines in ten rows",
       Numbered(3),
       10,
       3,
       3,
       {"line 1" + Repeat(24, ' '), "line 2" + Repeat(24, ' '), "line 3" + Repeat(24, ' ')},
       25},
      {"cut at the capacity",
       Numbered(12),
       3,
       -3,
       3,
       {"line 1" + Repeat(24, ' '), "line 2" + Repeat(24, ' '), Repeat(30, '*')},
       25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir scratch;
    TestPc view_pc{{.working_dir = scratch.path()}};
    scratch.file("view.txt", c.contents);
    FileView view;
    view.run(view_pc, "VIEW.TXT", c.capacity);
    EXPECT_EQ(view.count, c.count);
    EXPECT_EQ(view.visible, c.visible);
    EXPECT_EQ(view_pc.row_text(3, 5, 8), "\xC9\xCD\xCD[");
    for (size_t row = 0; row < c.rows.size(); ++row) {
      SCOPED_TRACE(row + 1);
      EXPECT_EQ(view_pc.row_text(4 + static_cast<int>(row), 6, 35), c.rows[row]);
    }
    EXPECT_EQ(view_pc.char_at(4, 37), c.marker);
    EXPECT_EQ(view_pc.char_at(4 + c.visible, 5), 0xC8) << "the frame closes below the rows";
  }
}

TEST_F(TextFileTest, ViewTextFileOfFortyLinesInThirty) {
  scratch.file("forty.txt", Numbered(40));
  FileView view;
  pc.host.queue_key(std::string(kKeyEnd));
  view.run(pc, "FORTY.TXT", 30);
  EXPECT_EQ(view.count, -30);
  EXPECT_EQ(pc.row_text(12, 6, 35), "line 29" + Repeat(23, ' '));
  EXPECT_EQ(pc.row_text(13, 6, 35), Repeat(30, '*'));
  EXPECT_EQ(pc.char_at(13, 37), 24);
}

// With one entry and two lines the count is still -1, but no window opens. A capacity of 0 or less
// gives 0 although the file exists. The visible rows must stay at 10, since nothing was fitted to
// them.
TEST_F(TextFileTest, ViewTextFileShowsNothing) {
  scratch.file("two.txt", Numbered(2));
  scratch.file("empty.txt");
  scratch.dir("folder");
  struct Case {
    const char* name;
    const char* file;
    int16_t capacity;
    int16_t count;
  };
  const Case cases[] = {
      {"a missing file", "MISSING.TXT", 10, 0}, {"two lines into one entry", "TWO.TXT", 1, -1},
      {"an empty file", "EMPTY.TXT", 10, 0},    {"a directory", "FOLDER", 10, 0},
      {"no capacity", "TWO.TXT", 0, 0},         {"a negative capacity", "TWO.TXT", -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileView view;
    view.run(pc, c.file, c.capacity, false);  // a wait for a key would end the program
    EXPECT_EQ(view.count, c.count);
    EXPECT_EQ(view.visible, 10);
    // The cases share one machine, so a window drawn by any of them would still be on the screen
    // here.
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(pc.row_text(row), Repeat(80, ' '));
  }
}

}  // namespace
}  // namespace mopkit
