/*
 * Drives PickFiles on a test PC and checks the text screen and the arguments it writes back. Entry
 * and TableOf build the rows; PickerRun queues the keys, runs the picker on the machine's program
 * thread and waits for its end before a test reads cells or results. The frame's corner stands at
 * row 8, column 15, so item lines begin on row 9 at column 17. One test fills its table from real
 * files through ScanDirectory, and the empty-table test calls PickFiles directly.
 */
#include "biosutil/picker/file_picker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

using KeyList = std::vector<std::string_view>;

FileTableRow Entry(std::string name, std::string size = " 512", std::string letters = "_____A") {
  // Pads the name with blanks to the fixed 12 columns of an 8.3 name, so FOO.QWK gets five; a
  // longer name would be cut.
  name.resize(12, ' ');
  return {name, " 3-07-1991", " 1:07:02pm", size, letters};
}

// Row 0 stays empty because the list is read from row 1. The rows must number fewer than
// table_rows, or the last write would run past the table.
FileTable TableOf(const std::vector<FileTableRow>& rows, size_t table_rows = 256) {
  FileTable table(table_rows);
  for (size_t row = 0; row < rows.size(); ++row) table[row + 1] = rows[row];
  return table;
}

// The picker with the cleanup pass's frame on the program's thread; the
// results outlive the machine, which stops the thread when it goes.
struct PickerRun {
  PickerRun(FileTable files, int16_t list_layout, MachineConfig config = {})
      : table(std::move(files)), layout(list_layout), pc(std::move(config)) {}

  bool run(const KeyList& keys) {
    // The keys are queued before the thread starts, so the picker finds them waiting. Each caller
    // ends its list with Enter, which closes the picker.
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start([this] {
      PickFiles(8, 15, kBrightWhite, kGrey, kBlack, 1, layout, visible, table, cursor, tags);
    });
    return pc.host.wait_for_end();
  }

  FileTable table;
  int16_t layout;
  int16_t visible = 10;
  // The start values of cursor and tags are ones the picker does not produce for a shown list, so
  // a result left unwritten stands out.
  int16_t cursor = -1;
  std::string tags = "Y";
  // Must stay the last member: members are destroyed in reverse order, so the machine stops its
  // thread before the table, cursor and tags that thread refers to are gone.
  TestPc pc;
};

TEST(PickFiles, EachLayoutHasItsColumnsTitleAndWidth) {
  struct Case {
    int16_t layout;
    std::string title;
    std::string line;
  };
  const std::string name = "FOO.QWK     ";
  const std::string size = "  " + std::string("    512");
  const std::string date_time = "   3-07-1991   1:07:02pm";
  // Layouts 1 to 3 each add columns to the one before; any other number tried here, negative or
  // large, falls back to names alone, followed by two blanks.
  const Case cases[] = {
      {1, "[FileName  -  Size]", name + size},
      {2, "[FileName  -   Size   -   Date   -   Time]", name + size + date_time},
      {3, "[FileName  -   Size   -   Date   -   Time  -   Attr]",
       name + size + date_time + "  _____A"},
      {0, "[FileName]", name + "  "},
      {4, "[FileName]", name + "  "},
      {99, "[FileName]", name + "  "},
      {-1, "[FileName]", name + "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    PickerRun picker(TableOf({Entry("FOO.QWK")}), c.layout);
    TestPc& pc = picker.pc;
    ASSERT_TRUE(picker.run({kKeyEnter}));
    const int width = static_cast<int>(c.line.size());
    // The frame is five columns wider than the line, counted from column 15. Layout 1 has 12 + 2 +
    // 7 = 21 columns of text, so its right corner (0xBB) stands in column 41 and column 42 must
    // still be blank.
    const int right = 15 + width + 5;
    EXPECT_EQ(pc.row_text(8, 18, 17 + static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(pc.row_text(9, 17, 16 + width), c.line);
    EXPECT_EQ(pc.char_at(8, right), 0xBB);
    EXPECT_EQ(pc.char_at(8, right + 1), ' ');
  }
}

TEST(PickFiles, SizeFieldShowsSevenDigitsOrTheKindOfEntry) {
  struct Case {
    const char* name;
    FileTableRow row;
    std::string field;
  };
  // The attribute letters decide before the size does: D gives <DIR> and V gives <VOL>, and V wins
  // when both are set.
  const Case cases[] = {
      {"a zero-byte file", Entry("EMPTY.QWK", " 0"), "      0"},
      {"seven digits fill the field", Entry("FULL.QWK", " 1234567"), "1234567"},
      {"a directory", Entry("SUB", " 0", "____D_"), "  <DIR>"},
      {"a volume label", Entry("LABEL", " 0", "___V__"), "  <VOL>"},
      {"a volume label that is a directory", Entry("BOTH", " 0", "___VD_"), "  <VOL>"},
  };
  std::vector<FileTableRow> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  PickerRun picker(TableOf(rows), 1);
  ASSERT_TRUE(picker.run({kKeyEnter}));
  for (size_t index = 0; index < std::size(cases); ++index) {
    // The size field follows the name's columns 17-28 and two blanks, so its seven digits fill
    // columns 31-37.
    SCOPED_TRACE(cases[index].name);
    EXPECT_EQ(picker.pc.row_text(9 + static_cast<int>(index), 31, 37), cases[index].field);
  }
}

// The size fields of a layout-1 list of the rows, all of them on the screen.
std::vector<std::string> SizeFieldsOf(const std::vector<FileTableRow>& rows) {
  PickerRun picker(TableOf(rows), 1);
  // Makes the window as tall as the list; at the default of 10 visible lines, the later rows would
  // never be drawn.
  picker.visible = static_cast<int16_t>(rows.size());
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(picker.run({kKeyEnter}));
  std::vector<std::string> fields;
  for (size_t index = 0; index < rows.size(); ++index) {
    fields.push_back(picker.pc.row_text(9 + static_cast<int>(index), 31, 37));
  }
  return fields;
}

TEST(PickFiles, SizesPastSevenDigitsShowInUnitsRoundedUp) {
  struct Case {
    const char* name;
    std::string size;
    std::string field;
  };
  // Up to seven digits show as bytes, then units are rounded up: 10000000 / 1024 = 9765.6 gives
  // 9766K. K lasts while the count fits six digits, as 999999 * 1024 = 1023998976; one byte more
  // is 976.6M and gives 977M. 2147483647 and above show as >2047M, and a cell that is not plain
  // digits after its blanks shows a question mark.
  const Case cases[] = {
      {"the largest size in bytes", " 9999999", "9999999"},
      {"the smallest size in K", " 10000000", "  9766K"},
      {"eight digits", " 12345678", " 12057K"},
      {"one byte over a whole K", " 10241025", " 10002K"},
      {"the largest size in K", " 1023998976", "999999K"},
      {"the smallest size in M", " 1023998977", "   977M"},
      {"the largest size below the cap", " 2147483646", "  2048M"},
      {"the kernel's cap", " 2147483647", " >2047M"},
      {"more than any counter holds", " 99999999999999999999999", " >2047M"},
      {"leading blanks", "     123", "    123"},
      {"not a number", " 12a", "      ?"},
      {"a sign", " -5", "      ?"},
      {"an empty cell", "", "      ?"},
      {"blanks only", "   ", "      ?"},
  };
  std::vector<FileTableRow> rows;
  for (const Case& c : cases) rows.push_back(Entry("P.QWK", c.size));
  const std::vector<std::string> fields = SizeFieldsOf(rows);
  ASSERT_EQ(fields.size(), std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(fields[index], cases[index].field) << cases[index].name;
  }
}

// Files past what DOS can hold reach the list through the scan as its cap.
TEST(PickFiles, FilesPastTheKernelsCapShowAsMoreThanIt) {
  struct Case {
    const char* name;
    uintmax_t bytes;
  };
  // The sizes are 2^31 - 1, the cap itself, then 2^32 - 1 and 5 * 2^30, which no longer fits 32
  // bits.
  const Case cases[] = {
      {"A.QWK", (uintmax_t{1} << 31) - 1},
      {"B.QWK", (uintmax_t{1} << 32) - 1},
      {"C.QWK", uintmax_t{5} << 30},
  };
  TempDir scratch;
  for (const Case& c : cases) {
    std::filesystem::resize_file(scratch.file(c.name), c.bytes);  // sparse: costs no disk
  }
  PickerRun picker(FileTable(256), 1, {.working_dir = scratch.path()});
  std::string spec = "*.QWK";
  int16_t count = 0;
  // Has to come after the machine is built, whose working directory the relative spec is searched
  // in, and before run, which lists the table.
  ScanDirectory(spec, picker.table, "AN", count);
  ASSERT_EQ(count, static_cast<int16_t>(std::size(cases)));
  ASSERT_TRUE(picker.run({kKeyEnter}));
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(picker.pc.row_text(9 + static_cast<int>(index), 31, 37), " >2047M")
        << cases[index].bytes;
  }
}

TEST(PickFiles, ListsUpToTheFirstEmptyNameAndLowersVisible) {
  FileTable table = TableOf({Entry("A.QWK"), Entry("B.QWK"), Entry("C.QWK")});
  table[5] = Entry("STALE.QWK");  // after the empty row 4: not listed
  PickerRun picker(std::move(table), 2);
  TestPc& pc = picker.pc;
  ASSERT_TRUE(picker.run({kKeyDown, kKeySpace, kKeyEnter}));
  EXPECT_EQ(picker.visible, 3);
  EXPECT_EQ(picker.tags, "010");
  EXPECT_EQ(picker.cursor, 2);
  EXPECT_EQ(pc.row_text(11, 17, 28), "C.QWK       ");
  EXPECT_EQ(pc.char_at(12, 15), 0xC8);  // the frame closes under the third line
}

TEST(PickFiles, ListsAtMost255Lines) {
  struct Case {
    const char* name;
    size_t table_rows;
  };
  for (const Case& c :
       {Case{"a full table of the cleanup pass", 256}, Case{"a larger table", 300}}) {
    SCOPED_TRACE(c.name);
    FileTable table(c.table_rows);
    // Rows 1 to table_rows - 1 are all filled, so no empty name ends the list: 256 rows stop it at
    // the table's end after 255, and 300 rows at the limit.
    for (size_t row = 1; row < c.table_rows; ++row) table[row] = Entry("P.QWK");
    PickerRun picker(std::move(table), 2);
    ASSERT_TRUE(picker.run({kKeyEnter}));
    EXPECT_EQ(picker.tags, std::string(255, '0'));
  }
}

TEST(PickFiles, AnEmptyTableShowsNothing) {
  PickerRun picker(FileTable(256), 2);
  TestPc& pc = picker.pc;
  picker.cursor = 7;
  pc.host.queue_key(std::string(kKeyEnter));
  // Nothing waits for a key, so the call returns at once on this thread.
  PickFiles(8, 15, kBrightWhite, kGrey, kBlack, 1, 2, picker.visible, picker.table, picker.cursor,
            picker.tags);
  EXPECT_EQ(picker.tags, "Y");
  EXPECT_EQ(picker.cursor, 7);
  EXPECT_EQ(picker.visible, 10);
  // Rows 8 to 19 are the space a frame of ten visible lines would take, borders included.
  for (int row = 8; row <= 19; ++row) EXPECT_EQ(pc.row_text(row), std::string(80, ' ')) << row;
}

}  // namespace
}  // namespace mopkit
