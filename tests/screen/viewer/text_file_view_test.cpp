/*
 * Checks how a DOS text file is read into an array of lines and shown in a window. ReadLines fills
 * the array from entry 1 and reports through the sign of its count: positive for a whole file,
 * negative when lines were left out or a read failed. ViewTextFile reads in the same way and hands
 * the lines to a viewer, marking a text that was cut with a row of stars. Files are made in a
 * temporary directory that serves as the PC's working directory. Some tests replace the host's
 * read function to choose where reads end or fail.
 */
#include "screen/viewer/text_file_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/dos/host_text_file.h"
#include "platform/program/text_files.h"
#include "platform/test_host/test_host.h"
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

// `scratch` must come before `pc`, which takes its path as the working directory and is destroyed
// first. Tests create files with lower-case names and open them in upper case, as the DOS side
// finds them either way.
class TextFileTest : public ::testing::Test {
 protected:
  TempDir scratch;
  TestPc pc{{.working_dir = scratch.path()}};
};

// A line ends at LF, and a CR is dropped only when it stands directly before that LF. At most 255
// characters are kept and the rest of the line is skipped, still looking for its end. Ctrl+Z ends
// the file wherever it stands, even in a skipped part, and text before it on the same line counts
// as a line.
TEST_F(TextFileTest, ReadLines) {
  const std::string kept = Repeat(255, 'x');
  struct Case {
    const char* name;
    // The missing file has to be the first case: later ones leave text.txt in the directory for
    // those that follow.
    std::string contents;  // no file when "-"
    int capacity;
    int16_t count;
    // May be shorter than the count suggests, since only the entries listed here are compared.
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
      {"a line of 254 characters",
       Repeat(254, 'x') + "\r\nend\r\n",
       10,
       2,
       {Repeat(254, 'x'), "end"}},
      {"a line of 255 characters", kept + "\r\nend\r\n", 10, 2, {kept, "end"}},
      {"a line of 256 characters", kept + "y\r\nend\r\n", 10, 2, {kept, "end"}},
      {"a line of 1,000,000 characters",
       kept + Repeat(999'745, 'y') + "\r\nend\r\n",
       10,
       2,
       {kept, "end"}},
      {"a long last line without an end", Repeat(300, 'x'), 10, 1, {kept}},
      {"a CR as the 255th character, not the line's end",
       Repeat(254, 'x') + "\ry\n",
       10,
       1,
       {Repeat(254, 'x') + "\r"}},
      {"a CR LF after 255 characters", kept + "\r\n", 10, 1, {kept}},
      {"Ctrl+Z in the skipped part", kept + "yy\x1Azz\r\nend\r\n", 10, 1, {kept}},
      {"bytes of the upper half", "\xC9\xCD\xBB\n", 10, 1, {"\xC9\xCD\xBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.contents != "-") scratch.file("text.txt", c.contents);
    // Entry 0 is not used, so the array has one entry more than its capacity. ReadLines is given
    // no other limit.
    std::vector<std::string> lines(static_cast<size_t>(c.capacity) + 1);
    // A value that no case expects, so a count left unset fails the test.
    int16_t count = 99;
    // If ReadLines left its file open, the number it used would still be taken and the next free
    // one would differ.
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

// read(2) of the text files as a test wants it: at most `chunk` bytes a
// call, and once `fail_at` bytes have been given, a failure with `error`.
dos::ReadFile ScriptedRead(size_t chunk, size_t fail_at = SIZE_MAX, int error = EIO) {
  // Shared, because std::function may copy the lambda and the copies must go on counting together.
  // The count runs on across files, so a test needs a new ScriptedRead for each run.
  auto given = std::make_shared<size_t>(0);
  return [=](int descriptor, std::span<char> into) -> ssize_t {
    // Checked before the subtraction below, which could otherwise wrap. A read stops short at
    // `fail_at`, so the failure comes on the following call, and with 0 on the very first.
    if (*given >= fail_at) {
      errno = error;
      return -1;
    }
    const ssize_t count =
        dos::ReadFromHost(descriptor, into.first(std::min({into.size(), chunk, fail_at - *given})));
    if (count > 0) *given += static_cast<size_t>(count);
    return count;
  };
}

// Reads of one byte up to the whole text split it at every position, among them between CR and LF
// and around the 255th character. What follows the Ctrl+Z must not become a seventh line.
TEST_F(TextFileTest, ReadLinesWhereverTheReadsEnd) {
  const std::string text = "one\r\ntwo\n\r\nfour\rx\n" + Repeat(300, 'y') + "\r\nlast\r\n\x1Amore";
  const std::vector<std::string> expected = {"one", "two", "", "four\rx", Repeat(255, 'y'), "last"};
  scratch.file("text.txt", text);
  for (size_t chunk = 1; chunk <= text.size(); ++chunk) {
    SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
    pc.assembled.dos().read_file = ScriptedRead(chunk);
    std::vector<std::string> lines(11);
    int16_t count = 0;
    ReadLines("TEXT.TXT", count, lines);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::vector(lines.begin() + 1, lines.begin() + 7), expected);
  }
}

TEST_F(TextFileTest, ReadLinesAcrossTheEdgeOfTheReadBuffer) {
  struct Case {
    const char* name;
    size_t before;  // characters of the first line
  };
  // The buffer's last byte is the CR, the LF, or the last character.
  for (const Case& c : {Case{"CR LF split", dos::kTextReadSize - 1},
                        Case{"LF first in the next", dos::kTextReadSize - 2},
                        Case{"CR LF first in the next", dos::kTextReadSize}}) {
    SCOPED_TRACE(c.name);
    scratch.file("edge.txt", Repeat(c.before, 'x') + "\r\nnext\r\n");
    std::vector<std::string> lines(5);
    int16_t count = 0;
    ReadLines("EDGE.TXT", count, lines);
    EXPECT_EQ(count, 2);
    // The long line is cut as usual. The second line shows whether its end was recognised where
    // two reads meet.
    EXPECT_EQ(lines[1], Repeat(255, 'x'));
    EXPECT_EQ(lines[2], "next");
  }
}

// A failed read keeps the complete lines and drops the one it broke off. At byte 20 two lines are
// done (16 bytes) and four bytes of the third are lost, so the count is -2. At byte 40 all five
// lines are there, but the end of the file was not seen, so it is -5 and not 5. With no complete
// line the count is 0, the same as for an empty file.
TEST_F(TextFileTest, ReadLinesOfAFileWhoseReadFails) {
  scratch.file("text.txt", Numbered(5));  // "line N\r\n": 8 bytes a line
  struct Case {
    const char* name;
    size_t fail_at;
    int error;
    int capacity;
    int16_t count;
  };
  const Case cases[] = {
      {"the first read", 0, EIO, 10, 0},
      {"inside the first line", 3, EIO, 10, 0},
      {"just after a line end", 8, EINVAL, 10, -1},
      {"inside the third line", 20, EIO, 10, -2},
      {"where the end would be seen", 40, EIO, 10, -5},
      {"after the array is full", 20, EIO, 2, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc.assembled.dos().read_file = ScriptedRead(3, c.fail_at, c.error);
    std::vector<std::string> lines(static_cast<size_t>(c.capacity) + 1);
    int16_t count = 99;
    const int free_number = FreeFileNumber();
    ReadLines("TEXT.TXT", count, lines);
    EXPECT_EQ(count, c.count);
    // The lines before the failure must be intact. A count of 0 leaves nothing to compare.
    for (int16_t line = 1; line <= -c.count; ++line) {
      EXPECT_EQ(lines[static_cast<size_t>(line)], "line " + std::to_string(line));
    }
    EXPECT_EQ(FreeFileNumber(), free_number) << "the file is closed again";
  }
}

TEST_F(TextFileTest, ReadLinesTriesAnInterruptedReadAgain) {
  scratch.file("text.txt", Numbered(2));
  auto interrupted = std::make_shared<bool>(false);
  pc.assembled.dos().read_file = [interrupted](int descriptor, std::span<char> into) -> ssize_t {
    // The exchange returns the old value, so the first call alone fails and the ones after it read
    // the file. The positive count below shows that EINTR was not taken for a failure.
    if (!std::exchange(*interrupted, true)) {
      errno = EINTR;
      return -1;
    }
    return dos::ReadFromHost(descriptor, into);
  };
  std::vector<std::string> lines(5);
  int16_t count = 0;
  ReadLines("TEXT.TXT", count, lines);
  EXPECT_EQ(count, 2);
}

// A count of -30 still means 30 usable lines: the array is filled up to its last entry before the
// rest of the file is given up.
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
  // Gives the pattern *.TXT a file to match, so a count of 0 shows that wildcards are not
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
  // The view runs inside this call, so its keys must be queued beforehand. Esc goes in last, after
  // keys the test queued itself. Pass false for `key` where no window should open, or the Esc
  // would stay unread.
  void run(TestPc& pc, const std::string& name, int16_t capacity, bool key = true) {
    if (key) pc.host.queue_key(std::string(kKeyEsc));
    ViewTextFile(name, capacity, 3, 5, kBrightWhite, kGrey, kBlack, 1, count, visible, 30, "[File]",
                 0);
  }
};

// In a text that was cut, the last line kept gives way to 30 stars, the width of the text:
// capacity 3 shows two lines and the stars, although ReadLines had stored the third. A negative
// count is shown by its size, so -3 gives three rows.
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
    // A directory and a machine for each case, so it starts with a blank screen.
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

TEST_F(TextFileTest, ViewTextFileMarksWhereAFailedReadCutTheFile) {
  scratch.file("cut.txt", Numbered(12));
  // Three lines take 24 bytes, so byte 28 is four into the next. The array has room for ten, which
  // makes the failed read the sole reason for the cut.
  pc.assembled.dos().read_file = ScriptedRead(dos::kTextReadSize, 28);  // inside line 4
  FileView view;
  view.run(pc, "CUT.TXT", 10);
  EXPECT_EQ(view.count, -3);
  EXPECT_EQ(view.visible, 3);
  EXPECT_EQ(pc.row_text(5, 6, 35), "line 2" + Repeat(24, ' '));
  EXPECT_EQ(pc.row_text(6, 6, 35), Repeat(30, '*'));
}

// With nothing to show, the window is not drawn, `visible` stays at 10 and no key is read. A
// single entry that was cut counts as nothing too, as the stars would replace the one line kept:
// the count is -1 but the screen stays blank. Capacities of 0 and below give a count of 0, even
// for a file with lines.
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
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(pc.row_text(row), Repeat(80, ' '));
  }
}

}  // namespace
}  // namespace mopkit
