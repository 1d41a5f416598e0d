/*
 * Checks what QueryTerminal reports for a terminal name: colours, cursor shapes, cursor
 * addressing, erasing and a title stack. The first two tests look names up in the machine's
 * terminfo database, so they need its entries for the terminals listed. The others make entries of
 * their own, one byte by byte and the rest with tic, in a temporary directory that TERMINFO names
 * while QueryTerminal runs. TERMINFO, TMUX and STY reach it through the environment and not as
 * arguments, so they have to be set before the call.
 */
#include "platform/terminal/terminal_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/platform/trash/environment_guard.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

// An entry that gives no colour count yields -1, as for vt100, while a name with no entry and a
// null name are both taken for an ANSI terminal with 8 colours. The two cursor flags differ for
// vt52 alone: it can place the cursor, but not by the ANSI sequence.
TEST(TerminalInfo, ColoursAndCursorShapesFromTheTerminfoEntry) {
  struct Case {
    const char* name;
    const char* term;
    int colours;
    bool shapes;
    bool places_cursor;
    bool ansi_cursor;
    Erasing erasing;
  };
  const Case cases[] = {
      {"xterm with 256 colours", "xterm-256color", 256, true, true, true, {true, true}},
      {"tmux", "tmux-256color", 256, true, true, true, {false, false}},
      {"Linux console", "linux", 8, false, true, true, {true, true}},
      {"screen", "screen", 8, false, true, true, {false, false}},
      {"VT100: padding after its cursor moves, no erase of a count of cells",
       "vt100",
       -1,
       false,
       true,
       true,
       {false, false}},
      {"VT52: cursor addressing of its own", "vt52", -1, false, true, false, {false, false}},
      {"dumb terminal", "dumb", -1, false, false, false, {false, false}},
      {"no entry: an ANSI terminal",
       "no-such-terminal-anywhere",
       8,
       false,
       true,
       true,
       {false, false}},
      {"TERM not set", nullptr, 8, false, true, true, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalInfo info = QueryTerminal(c.term, STDOUT_FILENO);
    EXPECT_EQ(info.colours, c.colours);
    EXPECT_EQ(info.places_cursor, c.places_cursor);
    EXPECT_EQ(info.ansi_cursor, c.ansi_cursor);
    EXPECT_EQ(info.erasing.current_background, c.erasing.current_background);
    EXPECT_EQ(info.erasing.characters, c.erasing.characters);
    if (c.shapes) {
      EXPECT_EQ(info.cursor_shapes.underline, "\x1b[3 q");
      EXPECT_EQ(info.cursor_shapes.block, "\x1b[1 q");
      EXPECT_EQ(info.cursor_shape_reset, "\x1b[0 q");
    } else {
      EXPECT_EQ(info.cursor_shapes.underline, "");
      EXPECT_EQ(info.cursor_shapes.block, "");
      EXPECT_EQ(info.cursor_shape_reset, "");
    }
  }
}

TEST(TerminalInfo, ATitleStackByTheEntrysXtFlagOrAnXtermOutsideAMultiplexer) {
  struct Case {
    const char* name;
    const char* term;
    const char* tmux;
    const char* sty;
    bool title_stack;
  };
  const Case cases[] = {
      {"xterm", "xterm-256color", nullptr, nullptr, true},
      {"not named xterm, but XT in its entry", "Eterm", nullptr, nullptr, true},
      {"Linux console", "linux", nullptr, nullptr, false},
      {"xterm under tmux", "xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, false},
      {"xterm under screen", "xterm-256color", nullptr, "1.pts-0.host", false},
      {"TERM not set", nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // QueryTerminal gets the same arguments in the three xterm-256color cases, so only these two
    // variables can turn the answer from true to false.
    trash::EnvironmentGuard environment;
    environment.set("TMUX", c.tmux);
    environment.set("STY", c.sty);
    EXPECT_EQ(QueryTerminal(c.term, STDOUT_FILENO).title_stack, c.title_stack);
  }
}

// Low byte first, whatever the machine's byte order: 16 becomes 10 00 in hexadecimal, and -1
// becomes FF FF, the format's mark for an absent capability.
void PutShort(std::string& bytes, int value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A compiled terminfo entry with 16 colours, a bell and a carriage return,
// but no cursor addressing.
std::string EntryWithoutCursorAddressing(const std::string& name) {
  const std::string names = name + "|colours but no cursor addressing";
  // The length is given because the string holds zero bytes: built from the literal alone it would
  // end after the bell.
  const std::string strings("\a\0\r\0", 4);
  // The compiled format's header: its magic number, then the sizes of the
  // names, booleans, numbers, string offsets and string table.
  std::string bytes;
  for (const int value :
       {0432, static_cast<int>(names.size() + 1), 0, 14, 3, static_cast<int>(strings.size())}) {
    PutShort(bytes, value);
  }
  bytes += names;
  bytes.push_back('\0');
  // The numbers have to start at an even offset. For mopkit-no-cup, 12 bytes of header and 47 of
  // names with their closing zero end at 59, so one byte of padding brings them to 60.
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  for (int number = 0; number < 14; ++number) PutShort(bytes, number == 13 ? 16 : -1);  // colors
  for (const int offset : {-1, 0, 2}) PutShort(bytes, offset);  // cbt, bel, cr
  return bytes + strings;
}

// What QueryTerminal finds of the entry `name` in the terminfo directory `dir`.
TerminalInfo QueryTerminalIn(const std::filesystem::path& dir, const std::string& name) {
  trash::EnvironmentGuard environment;
  environment.set("TERMINFO", dir.c_str());
  return QueryTerminal(name.c_str(), STDOUT_FILENO);
}

TEST(TerminalInfo, AnEntryWithoutCursorAddressingCannotPlaceTheCursor) {
  const test_support::TempDir terminfo;
  const std::filesystem::path& dir = terminfo.path();
  const std::string name = "mopkit-no-cup";
  // terminfo looks for an entry in a subdirectory named after its first letter, here
  // m/mopkit-no-cup.
  std::filesystem::create_directory(dir / name.substr(0, 1));
  std::ofstream(dir / name.substr(0, 1) / name, std::ios::binary)
      << EntryWithoutCursorAddressing(name);

  const TerminalInfo info = QueryTerminalIn(dir, name);
  // A name without an entry would give 8 colours, so 16 shows that this entry was found and that
  // its missing cup is what the next check sees.
  EXPECT_EQ(info.colours, 16) << "the entry was not read";
  EXPECT_FALSE(info.places_cursor);
}

// What QueryTerminal finds in an entry compiled from `source` by tic into a
// directory of its own.
TerminalInfo InfoFromSource(const std::string& name, const std::string& source) {
  const test_support::TempDir terminfo;
  const std::filesystem::path file = terminfo.path() / "entry.src";
  std::ofstream(file) << name << "|an entry made for a test,\n\t" << source << ",\n";
  const std::string compile =
      "tic -x -o '" + terminfo.path().string() + "' '" + file.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(compile.c_str()), 0) << source;
  return QueryTerminalIn(terminfo.path(), name);
}

// The display sends ESC [ row ; column H: a terminal that takes that form
// (or HVP's f) is drawn on; one whose cup moves the cursor another way is
// refused, whatever its first byte.
TEST(TerminalInfo, OnlyAnsiCursorAddressingIsTakenForIt) {
  struct Case {
    const char* what;
    const char* cup;
    bool ansi;
  };
  // %i makes both numbers count from 1: row 4 and column 9, counted from 0, come out as ESC [ 5 ;
  // 10 H. Without it the same place would be sent as 4 ; 9, so that entry does not count as ANSI
  // though its form looks right. $<5> only asks for a delay and is no part of the sequence.
  for (const Case& c :
       {Case{"CUP", "cup=\\E[%i%p1%d;%p2%dH", true}, Case{"HVP", "cup=\\E[%i%p1%d;%p2%df", true},
        Case{"with padding", "cup=\\E[%i%p1%d;%p2%dH$<5>", true},
        Case{"ESC without a bracket", "cup=\\E%i%p1%d;%p2%dH", false},
        Case{"VT52's", "cup=\\EY%p1%' '%+%c%p2%' '%+%c", false},
        Case{"0-based numbers", "cup=\\E[%p1%d;%p2%dH", false}}) {
    SCOPED_TRACE(c.what);
    const TerminalInfo info = InfoFromSource("mopkit-cup", std::string("colors#8, ") + c.cup);
    EXPECT_TRUE(info.places_cursor);
    EXPECT_EQ(info.ansi_cursor, c.ansi);
  }
}

}  // namespace
}  // namespace mopkit
