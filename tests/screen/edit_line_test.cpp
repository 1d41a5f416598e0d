/*
 * Drives a one-line text editor on a simulated PC and checks what it draws, where the cursor ends,
 * what text it returns and how many keys it refuses. EditRun fills the screen, then runs EditLine
 * on the host's program thread; most tests queue their keys with a closing Enter and look once the
 * thread has ended, while those that need the screen in mid-edit press keys one at a time and wait
 * for the next poll. The tables rest on one distinction: a field still blank refuses Home, End and
 * the like, whereas one in use accepts them even when its text has been deleted. The edited text,
 * column and width come back through the variables passed in.
 */
#include "screen/edit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"
#include "tests/screen/key_lists.h"

namespace mopkit {
namespace {

constexpr std::string_view kCtrlA = CharacterKey(1);
constexpr std::string_view kTab = CharacterKey(9);
constexpr std::string_view kCtrl31 = CharacterKey(31);
// The second byte equals a typed blank, so this key shows whether the editor tells extended keys
// from characters before it inserts anything.
constexpr std::string_view kAltD = ExtendedKey(ScanAltLetter('d'));  // NUL and 32
constexpr std::string_view kF1 = ExtendedKey(kScanF1);

// The two attributes differ, so a cell the editor has coloured can be told from one it left alone
// even where the characters agree.
constexpr uint8_t kFieldAttribute = TextAttribute(kYellow, kBlue);
constexpr uint8_t kScreenAttribute = TextAttribute(kGreen, kBlack);

std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

// One key per character.
KeyList Typed(std::string_view text) {
  KeyList keys;
  // Each view points into the caller's text, which is why the loop takes the characters by
  // reference. The text has to outlive the keys, as string literals do.
  for (const char& c : text) keys.push_back(std::string_view(&c, 1));
  return keys;
}

// The editor on the program's thread, over a screen filled with '#', so
// that every cell it writes shows; the results outlive the machine, which
// stops the thread when it goes. By default the field has no prompt and
// spans columns 10-19 of row 5, with its markers in 9 and 20.
struct EditRun {
  explicit EditRun(int16_t field_width = 10, std::string field_text = "",
                   std::string field_prompt = "", int16_t field_column = 10, int16_t field_row = 5)
      : row(field_row),
        column(field_column),
        width(field_width),
        prompt(std::move(field_prompt)),
        text(std::move(field_text)) {
    // Runs after pc has been constructed and before the editor's thread starts, so the background
    // is complete when the editor first draws.
    for (int16_t screen_row = 1; screen_row <= kScreenRows; ++screen_row) {
      FastWrite(Repeat(80, '#'), screen_row, 1, kScreenAttribute);
    }
  }

  // With no keys the editor draws the field and waits, and the test can then press keys itself.
  // The thread works directly on this object's members, so they may be read for results once it
  // has ended.
  void start(const KeyList& keys = {}) {
    for (const std::string_view key : keys) pc.host.queue_key(std::string(key));
    pc.host.start([this] { EditLine(row, column, width, kYellow, kBlue, prompt, text); });
  }
  // Types the keys, then Enter.
  bool finish(const KeyList& keys) {
    // Enter ends the edit without an alert, so the alerts counted afterwards belong to the keys
    // under test.
    start(keys + KeyList{kKeyEnter});
    return pc.host.wait_for_end();
  }
  // A refused key sounds three tones; dividing by 3 turns them into a number of refusals.
  int alerts() const { return static_cast<int>(pc.host.tones.size()) / 3; }
  int cursor_column() const { return pc.machine.cursor().column; }
  // The default field's ten columns.
  std::string field() const { return pc.row_text(5, 10, 19); }

  int16_t row;
  int16_t column;
  int16_t width;
  std::string prompt;
  std::string text;
  // Has to stay the last member: it is destroyed first and stops the thread before the text and
  // prompt go.
  TestPc pc;
};

// Column 0 asks for centring, and the column worked out is written back to the caller. With a
// prompt the field starts at that column plus the prompt's length plus 2, for the gap and the left
// marker; without one it starts at the column itself, with the marker just before it.
TEST(EditLine, PlacesThePromptAndTheFieldBetweenItsMarkers) {
  struct Case {
    const char* name;
    int16_t column;
    int16_t width;
    std::string prompt;
    int16_t column_after;
    int first;  // where the expected text starts on row 5
    std::string row;
    int cursor;
  };
  // Traced for the first case: the prompt takes columns 27 to 31, the gap 32, the left marker 33,
  // the field 34 to 53 and the right marker 54. The expected row begins and ends with a '#' to
  // show that the cells just outside are untouched.
  const Case cases[] = {
      {"centred with a prompt", 0, 20, "Name:", 27, 26, "#Name:#\x10" + Repeat(20, ' ') + "\x11#",
       34},
      {"centring drops the half column", 0, 21, "Name", 27, 26,
       "#Name#\x10" + Repeat(21, ' ') + "\x11#", 33},
      {"an odd width and an odd allowance", 0, 21, "Name:", 26, 25,
       "#Name:#\x10" + Repeat(21, ' ') + "\x11#", 33},
      {"centred without a prompt", 0, 20, "", 30, 28, "#\x10" + Repeat(20, ' ') + "\x11#", 30},
      {"at a column, no prompt", 10, 10, "", 10, 8, "#\x10" + Repeat(10, ' ') + "\x11#", 10},
      {"at a column, with a prompt", 3, 4, "Go", 3, 2, "#Go#\x10    \x11#", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit(c.width, "", c.prompt, c.column);
    TestPc& pc = edit.pc;
    edit.start();
    ASSERT_TRUE(pc.host.wait_for_poll());
    const int last = c.first + static_cast<int>(c.row.size()) - 1;
    // Read while the editor waits for its first key, so this is the picture before any typing.
    EXPECT_EQ(pc.row_text(5, c.first, last), c.row);
    // The gap column after the prompt keeps what was there.
    EXPECT_EQ(pc.row_attrs(5, c.first + 1, last - 1),
              (c.prompt.empty() ? ""
                                : Repeat(static_cast<int>(c.prompt.size()), kFieldAttribute) +
                                      static_cast<char>(kScreenAttribute)) +
                  Repeat(c.width + 2, kFieldAttribute));
    EXPECT_EQ(pc.row_text(4), Repeat(80, '#'));
    EXPECT_EQ(pc.row_text(6), Repeat(80, '#'));
    EXPECT_EQ(edit.cursor_column(), c.cursor);
    EXPECT_EQ(pc.machine.cursor().row, 5);
    pc.host.press(std::string(kKeyEnter));
    ASSERT_TRUE(pc.host.wait_for_end());
    EXPECT_EQ(edit.column, c.column_after);
    EXPECT_EQ(edit.width, c.width);
  }
}

// The sign of the width is a switch: negative keeps the text passed in and puts the cursor after
// it, positive starts blank. Either way the width comes back positive.
TEST(EditLine, ANegativeWidthStartsWithTheText) {
  struct Case {
    const char* name;
    int16_t width;
    std::string text;
    KeyList keys;
    std::string field;
    int cursor;
    std::string result;
    int alerts;
  };
  // The cut text fills columns 10 to 19, so its cursor stands on 20, the column of the right
  // marker; the marker is checked below to be still there. Home and End after an empty text raise
  // no alert here, though a field started with a positive width refuses both.
  const Case cases[] = {
      {"pre-filled, cursor after the text", -10, "hello", {}, "hello     ", 15, "hello", 0},
      {"pre-filled text is edited", -10, "hello", Typed("!"), "hello!    ", 16, "hello!", 0},
      {"a positive width discards the text", 10, "hello", {}, Repeat(10, ' '), 10, "", 0},
      {"a longer text is cut to the width",
       -10,
       "hello world",
       {},
       "hello worl",
       20,
       "hello worl",
       0},
      // In use from the start, so Home and End are accepted.
      {"an empty text starts in use", -10, "", {kKeyHome, kKeyEnd}, Repeat(10, ' '), 10, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit(c.width, c.text);
    ASSERT_TRUE(edit.finish(c.keys));
    EXPECT_EQ(edit.width, 10);
    EXPECT_EQ(edit.field(), c.field);
    EXPECT_EQ(edit.pc.char_at(5, 20), 0x11);
    EXPECT_EQ(edit.cursor_column(), c.cursor);
    EXPECT_EQ(edit.text, c.result);
    EXPECT_EQ(edit.alerts(), c.alerts);
  }
}

TEST(EditLine, ABlankFieldRefusesTheKeysThatNeedText) {
  struct Case {
    const char* name;
    std::string_view key;
    int alerts;
  };
  // Ctrl+D, Esc and Ins are the three that a blank field takes without an alert: the first two
  // have nothing to remove, and Ins only changes the mode.
  const Case cases[] = {
      {"Left", kKeyLeft, 1},
      {"Right", kKeyRight, 1},
      {"Home", kKeyHome, 1},
      {"End", kKeyEnd, 1},
      {"Del", kKeyDel, 1},
      {"Backspace", kKeyBackspace, 1},
      {"Ctrl+Left", kKeyCtrlLeft, 1},
      {"Ctrl+Right", kKeyCtrlRight, 1},
      {"Ctrl+T", kKeyCtrlT, 1},
      {"Ctrl+D", kKeyCtrlD, 0},
      {"Esc", kKeyEsc, 0},
      {"Ins", kKeyIns, 0},
      {"another control character", kCtrlA, 1},
      {"the last control character, 31", kCtrl31, 1},
      {"Tab", kTab, 1},
      {"another extended key", kKeyUp, 1},
      {"F1", kF1, 1},
      {"an extended key whose code is a blank", kAltD, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit;
    // The key under test goes first and Enter follows, so a refused key must also leave the field
    // able to end normally with an empty text.
    ASSERT_TRUE(edit.finish({c.key}));
    EXPECT_EQ(edit.alerts(), c.alerts);
    EXPECT_EQ(edit.field(), Repeat(10, ' '));
    EXPECT_EQ(edit.cursor_column(), 10);
    EXPECT_EQ(edit.text, "");
  }
}

TEST(EditLine, KeysInUse) {
  struct Case {
    const char* name;
    KeyList keys;
    std::string field;
    int cursor;
    std::string result;
    int alerts;
  };
  // Editing starts in insert mode, with the cursor after what was typed. In the overwrite case two
  // Lefts bring it from 13 to 11, Ins switches the mode, and X replaces b and moves it to 12. The
  // case in which Esc keeps the mode relies on the last x: it replaces d and gives "xe", where
  // insert mode would give "xde".
  const Case cases[] = {
      {"typing", Typed("abc"), "abc       ", 13, "abc", 0},
      {"characters 127 and above are typed", Typed("\x7f\x80\xff"), "\x7f\x80\xff       ", 13,
       "\x7f\x80\xff", 0},
      {"typed blanks are kept", Typed("  hi  "), "  hi      ", 16, "  hi  ", 0},
      {"insert", Typed("abc") + Keys(2, kKeyLeft) + Typed("X"), "aXbc      ", 12, "aXbc", 0},
      {"overwrite", Typed("abc") + Keys(2, kKeyLeft) + KeyList{kKeyIns} + Typed("X"), "aXc       ",
       12, "aXc", 0},
      {"Ins twice inserts again", Typed("abc") + KeyList{kKeyHome, kKeyIns, kKeyIns} + Typed("X"),
       "Xabc      ", 11, "Xabc", 0},
      {"overwrite at the end appends", Typed("ab") + KeyList{kKeyIns} + Typed("c"), "abc       ",
       13, "abc", 0},
      {"left", Typed("abc") + KeyList{kKeyLeft}, "abc       ", 12, "abc", 0},
      {"left on the first column", Typed("a") + Keys(2, kKeyLeft), "a         ", 10, "a", 1},
      {"right", Typed("abc") + KeyList{kKeyHome, kKeyRight}, "abc       ", 11, "abc", 0},
      {"right at the end", Typed("abc") + KeyList{kKeyRight}, "abc       ", 13, "abc", 1},
      {"home", Typed("abc") + KeyList{kKeyHome}, "abc       ", 10, "abc", 0},
      {"end", Typed("abc") + KeyList{kKeyHome, kKeyEnd}, "abc       ", 13, "abc", 0},
      {"del", Typed("abc") + KeyList{kKeyHome, kKeyDel}, "bc        ", 10, "bc", 0},
      {"del at the end", Typed("abc") + KeyList{kKeyDel}, "abc       ", 13, "abc", 1},
      {"backspace", Typed("abc") + KeyList{kKeyBackspace}, "ab        ", 12, "ab", 0},
      {"backspace inside", Typed("abc") + KeyList{kKeyLeft, kKeyBackspace}, "ac        ", 11, "ac",
       0},
      {"backspace on the first column", Typed("abc") + KeyList{kKeyHome, kKeyBackspace},
       "abc       ", 10, "abc", 1},
      {"ctrl+d cuts from the cursor", Typed("abcdef") + Keys(3, kKeyLeft) + KeyList{kKeyCtrlD},
       "abc       ", 13, "abc", 0},
      {"ctrl+d at the end", Typed("abc") + KeyList{kKeyCtrlD}, "abc       ", 13, "abc", 0},
      // Emptied by deleting, the field stays in use: Home and End do nothing
      // and are not refused.
      {"deleting everything", Typed("a") + KeyList{kKeyBackspace, kKeyHome, kKeyEnd},
       Repeat(10, ' '), 10, "", 0},
      {"esc blanks the field and editing goes on", Typed("abc") + KeyList{kKeyEsc} + Typed("d"),
       "d         ", 11, "d", 0},
      {"after esc home is refused again", Typed("abc") + KeyList{kKeyEsc, kKeyHome},
       Repeat(10, ' '), 10, "", 1},
      {"esc keeps the mode",
       Typed("abc") + KeyList{kKeyIns, kKeyEsc} + Typed("de") + KeyList{kKeyHome} + Typed("x"),
       "xe        ", 11, "xe", 0},
      {"esc with the cursor inside", Typed("abc") + KeyList{kKeyHome, kKeyEsc}, Repeat(10, ' '), 10,
       "", 0},
      // In a full field the old last character must go as the text closes up.
      {"backspace in a full field", Typed("abcdefghij") + KeyList{kKeyBackspace}, "abcdefghi ", 19,
       "abcdefghi", 0},
      {"del in a full field", Typed("abcdefghij") + KeyList{kKeyHome, kKeyDel}, "bcdefghij ", 10,
       "bcdefghij", 0},
      {"ctrl+d in a full field", Typed("abcdefghij") + KeyList{kKeyLeft, kKeyCtrlD}, "abcdefghi ",
       19, "abcdefghi", 0},
      {"ctrl+t in a full field", Typed("abcd efghi") + KeyList{kKeyHome, kKeyCtrlT}, "efghi     ",
       10, "efghi", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit;
    ASSERT_TRUE(edit.finish(c.keys));
    EXPECT_EQ(edit.field(), c.field);
    // The markers and the '#' beyond them are checked after each case, since redrawing the text
    // after a deletion or in a full field could run over its ends.
    EXPECT_EQ(edit.pc.row_text(5, 9, 9), "\x10");
    EXPECT_EQ(edit.pc.row_text(5, 20, 21), "\x11#");
    EXPECT_EQ(edit.cursor_column(), c.cursor);
    // The field on the screen is padded with blanks, so typed trailing blanks can only be told
    // apart here: "  hi  " has to come back with all six characters.
    EXPECT_EQ(edit.text, c.result);
    EXPECT_EQ(edit.alerts(), c.alerts);
  }
}

TEST(EditLine, AFullField) {
  struct Case {
    const char* name;
    KeyList keys;
    std::string field;
    int cursor;
    int alerts;
  };
  // Being full stops a key only if it would lengthen the text. Overwriting inside keeps five
  // characters and is accepted; at the end there is nothing to replace, so both modes refuse.
  // After Home and Del the text is "bcde", and the x then fits in front.
  const Case cases[] = {
      {"insert inside is refused", KeyList{kKeyHome} + Typed("x"), "abcde", 10, 1},
      {"overwrite inside replaces", KeyList{kKeyHome, kKeyIns} + Typed("x"), "xbcde", 11, 0},
      {"insert at the end is refused", Typed("x"), "abcde", 15, 1},
      {"overwrite at the end is refused", KeyList{kKeyIns} + Typed("x"), "abcde", 15, 1},
      {"room again after a deletion", KeyList{kKeyHome, kKeyDel} + Typed("x"), "xbcde", 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit(5);
    ASSERT_TRUE(edit.finish(Typed("abcde") + c.keys));
    // Columns 9 to 16 take in the left marker, the five cells, the right marker and one cell of
    // background, so a sixth character would show.
    EXPECT_EQ(edit.pc.row_text(5, 9, 16), "\x10" + c.field + "\x11#");
    EXPECT_EQ(edit.cursor_column(), c.cursor);
    EXPECT_EQ(edit.text, c.field);
    EXPECT_EQ(edit.alerts(), c.alerts);
  }
}

// "one two  three" in columns 10-23, with the blanks in 13, 17 and 18.
TEST(EditLine, WordKeys) {
  // Word left looks for a blank from two columns left of the cursor and stops just after it, or in
  // the first column if there is none. From 19 it skips the blank in 18, finds the one in 17 and
  // stops on 18; from 18 it skips 17 and finds 13, so it stops on 14. On the second column there
  // is nothing to search, and the key is refused; from the third it reaches the first.
  struct Case {
    const char* name;
    KeyList keys;
    std::string result;
    int cursor;
    int alerts;
  };
  // Word right and delete word look for a blank from the cursor's own column. Right goes one past
  // it: from 10 to 14, then 18, then from the blank in 18 to 19, and with none ahead to 24, just
  // after the text. Ctrl+T removes everything up to and including that blank, so on a blank it
  // removes only that one, and with none ahead it removes the rest. At the end of the text both
  // are refused.
  const Case cases[] = {
      {"word left from the end", {kKeyCtrlLeft}, "one two  three", 19, 0},
      {"word left stops on the second of two blanks", Keys(2, kKeyCtrlLeft), "one two  three", 18,
       0},
      {"word left over the double blank", Keys(3, kKeyCtrlLeft), "one two  three", 14, 0},
      {"word left to the first column", Keys(4, kKeyCtrlLeft), "one two  three", 10, 0},
      {"word left on the first column", KeyList{kKeyHome, kKeyCtrlLeft}, "one two  three", 10, 1},
      {"word left on the second column", KeyList{kKeyHome, kKeyRight, kKeyCtrlLeft},
       "one two  three", 11, 1},
      {"word left on the third column", KeyList{kKeyHome, kKeyRight, kKeyRight, kKeyCtrlLeft},
       "one two  three", 10, 0},
      {"word right", KeyList{kKeyHome, kKeyCtrlRight}, "one two  three", 14, 0},
      {"word right to the second blank", KeyList{kKeyHome} + Keys(2, kKeyCtrlRight),
       "one two  three", 18, 0},
      {"word right from a blank", KeyList{kKeyHome} + Keys(3, kKeyCtrlRight), "one two  three", 19,
       0},
      {"word right to the end", KeyList{kKeyHome} + Keys(4, kKeyCtrlRight), "one two  three", 24,
       0},
      {"word right at the end", {kKeyCtrlRight}, "one two  three", 24, 1},
      {"word right on the last character", KeyList{kKeyLeft, kKeyCtrlRight}, "one two  three", 24,
       0},
      {"delete word with its blank", KeyList{kKeyHome, kKeyCtrlT}, "two  three", 10, 0},
      {"delete word inside it", KeyList{kKeyHome, kKeyRight, kKeyCtrlT}, "otwo  three", 11, 0},
      {"delete word on a blank deletes the blank",
       KeyList{kKeyHome, kKeyCtrlRight, kKeyCtrlRight, kKeyLeft, kKeyCtrlT}, "one two three", 17,
       0},
      {"delete word with no blank ahead deletes to the end", KeyList{kKeyCtrlLeft, kKeyCtrlT},
       "one two  ", 19, 0},
      {"delete word on the last character", KeyList{kKeyLeft, kKeyCtrlT}, "one two  thre", 23, 0},
      {"delete word at the end", {kKeyCtrlT}, "one two  three", 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit(20);
    ASSERT_TRUE(edit.finish(Typed("one two  three") + c.keys));
    const std::string padding = Repeat(20 - static_cast<int>(c.result.size()), ' ');
    // The field of 20 starts in column 10, so column 30 holds its right marker; a shorter text
    // must leave only blanks between the two.
    EXPECT_EQ(edit.pc.row_text(5, 10, 30), c.result + padding + "\x11");
    EXPECT_EQ(edit.cursor_column(), c.cursor);
    EXPECT_EQ(edit.text, c.result);
    EXPECT_EQ(edit.alerts(), c.alerts);
  }
}

// The last two numbers are the cursor's first and last scan lines: 6 to 7 is the thin cursor of
// insert mode, in which a field starts, and 1 to 7 the tall one of overwriting.
TEST(EditLine, CursorShapeFollowsTheModeAndIsHiddenOnReturn) {
  EditRun edit;
  TestPc& pc = edit.pc;
  using Cursor = CursorState;
  edit.start();
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.machine.cursor(), (Cursor{5, 10, true, 6, 7}));

  pc.host.press(std::string(kKeyIns));
  // The editor asks for the next key only after it has dealt with the last one, so waiting for
  // that poll keeps the check from reading an old cursor.
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.machine.cursor(), (Cursor{5, 10, true, 1, 7}));

  pc.host.press("a");
  ASSERT_TRUE(pc.host.wait_for_poll());
  // Typing moves the cursor by one column and must not put the insert shape back.
  EXPECT_EQ(pc.machine.cursor(), (Cursor{5, 11, true, 1, 7}));

  pc.host.press(std::string(kKeyIns));
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(pc.machine.cursor(), (Cursor{5, 11, true, 6, 7}));

  pc.host.press(std::string(kKeyIns));
  ASSERT_TRUE(pc.host.wait_for_poll());
  pc.host.press(std::string(kKeyEnter));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(pc.machine.cursor(), (Cursor{5, 11, false, 6, 7}));
  // The field's colours stay set for the caller.
  EXPECT_EQ(pc.machine.text_attribute(), kFieldAttribute);
  EXPECT_EQ(edit.text, "a");
}

// Whatever would fall off the screen is dropped; the rest of the screen
// keeps its '#'s, and nothing scrolls.
TEST(EditLine, GeometryOffTheScreenWritesNothingOutsideIt) {
  // What is drawn and what is returned are listed apart, because they can differ here: text that
  // falls off the screen is still part of the result.
  struct Case {
    const char* name;
    int16_t row;
    int16_t column;
    int16_t width;
    std::string prompt;
    KeyList keys;
    int first;  // the field row's cells from first to last are written
    int last;
    std::string row_text;
    std::string result;
  };
  // With the field at column 75, "abcdef" fills 75 to 80 and the cursor cannot go on to 81. The g
  // is therefore inserted before the f, which moves off the screen: the row shows "abcdeg" and the
  // text is "abcdegf". A centred width of 100 begins left of column 1, so what is typed never
  // shows but still comes back. The cases on row 25 write to the last cell of the screen, where a
  // careless write would scroll it.
  const Case cases[] = {
      {"right marker past column 80", 5, 70, 20, "", Typed("abc"), 69, 80,
       "\x10"
       "abc" +
           Repeat(8, ' '),
       "abc"},
      // The cursor stays on column 80, so the key after it goes in before
      // the last one typed.
      {"typing at column 80", 5, 75, 10, "", Typed("abcdefg"), 74, 80,
       "\x10"
       "abcdeg",
       "abcdegf"},
      {"left marker before column 1", 5, 1, 5, "", Typed("ab"), 1, 6, "ab   \x11", "ab"},
      {"a field wider than the screen", 5, 0, 100, "", Typed("ab"), 1, 80, Repeat(80, ' '), "ab"},
      {"a prompt running off the screen", 5, 70, 5, "A long prompt", Typed("a"), 70, 80,
       "A long prom", "a"},
      {"right marker in the last cell", 25, 60, 20, "", Typed("ab"), 59, 80,
       "\x10"
       "ab" +
           Repeat(18, ' ') + "\x11",
       "ab"},
      {"typing at the last cell", 25, 75, 10, "", Typed("abcdefg"), 74, 80,
       "\x10"
       "abcdeg",
       "abcdegf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRun edit(c.width, "", c.prompt, c.column, c.row);
    ASSERT_TRUE(edit.finish(c.keys));
    const TestPc& pc = edit.pc;
    // A scroll would move the written row into its neighbour, so all the other rows are compared
    // in full. ASSERT stops at the first bad row instead of reporting each one.
    for (int row = 1; row <= kScreenRows; ++row) {
      if (row == c.row) continue;
      SCOPED_TRACE(row);
      ASSERT_EQ(pc.row_text(row), Repeat(80, '#'));
    }
    // When the written part begins in column 1 the range before it is empty, and so is the
    // expected text.
    EXPECT_EQ(pc.row_text(c.row, 1, c.first - 1), Repeat(c.first - 1, '#'));
    EXPECT_EQ(pc.row_text(c.row, c.first, c.last), c.row_text);
    // Covers markers, field and the visible part of a prompt alike; the prompt that runs off the
    // screen reaches column 80, so no gap in the background colour is expected there.
    EXPECT_EQ(pc.row_attrs(c.row, c.first, c.last),
              Repeat(c.last - c.first + 1, static_cast<char>(kFieldAttribute)));
    EXPECT_EQ(edit.text, c.result);
  }
}

}  // namespace
}  // namespace mopkit
