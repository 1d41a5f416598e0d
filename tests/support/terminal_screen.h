#pragma once

#include <vterm.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace mopkit::test_support {

// One character cell as the terminal holds it: the glyph, the palette
// indices in ANSI order and the renditions, untranslated.
struct RawCell {
  char32_t ch = U' ';   // an empty cell reads as a blank
  int foreground = -1;  // ANSI palette index 0-255; -1 the terminal's own, -2 a direct colour
  int background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
};

// One character cell as a PC would describe it: the glyph and the PC palette
// colours (0 black, 1 blue, ... 7 grey, 8 dark grey, ... 15 bright white).
struct Cell {
  char32_t ch = U' ';  // an empty cell reads as a blank
  int foreground = 7;
  int background = 0;
  bool bold = false;
  // In the terminal's own colours, whatever its theme makes them.
  bool default_colours = false;
};

// 1-based, like the program's own rows and columns.
struct CursorPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CursorPosition&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const CursorPosition& at) {
    return out << "row " << at.row << " column " << at.column;
  }
};

// A real terminal emulator fed with a program's output: the screen the user
// would see, read back cell by cell, in two views.
//
// raw_cell() gives what the terminal holds. cell() turns terminal colours
// back into PC colours: ANSI order to PC order, bold on one of the eight base
// colours as its bright twin (how an 8-colour terminal shows bright text),
// reverse video as swapped colours, the terminal's default colours as grey
// on black, and direct or 256-palette colours as the nearest of the sixteen.
class TerminalScreen {
 public:
  TerminalScreen(int rows, int columns);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void feed(std::string_view bytes);
  // The window takes a new size (lines it pushes off are not output's).
  void resize(int rows, int columns);

  // Where the terminal's answers and typed keys go (the program's input);
  // with none, they are dropped.
  void set_reply_sink(std::function<void(std::string_view)> sink);
  void press(VTermKey key, VTermModifier modifier = VTERM_MOD_NONE);
  void type(char32_t character, VTermModifier modifier = VTERM_MOD_NONE);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  RawCell raw_cell(int row, int column) const;
  Cell cell(int row, int column) const;
  // UTF-8 text of `length` cells from (row, column).
  std::string text(int row, int column, int length) const;
  std::string row_text(int row) const;

  CursorPosition cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int mouse_mode() const { return mouse_mode_; }      // VTERM_PROP_MOUSE_*
  bool alternate_screen_used() const { return alternate_screen_used_; }
  int bells() const { return bells_; }
  // Lines that output pushed off the top (a smaller window's are not counted).
  int lines_scrolled_off() const { return lines_scrolled_off_; }
  // No colour, bold, reverse or other rendition left switched on for what
  // is written next.
  bool pen_is_default() const;

  // Every row, numbered, for failure messages.
  std::string dump() const;

 private:
  struct VTermDeleter {
    void operator()(VTerm* vt) const { vterm_free(vt); }
  };

  VTermScreenCell screen_cell(int row, int column) const;
  int pc_colour(VTermColor colour, bool foreground) const;

  static int OnSetTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnBell(void* user);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);
  static void OnOutput(const char* bytes, size_t length, void* user);

  int rows_;
  int columns_;
  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::function<void(std::string_view)> reply_sink_;
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
  bool alternate_screen_used_ = false;
  int bells_ = 0;
  int lines_scrolled_off_ = 0;
  bool resizing_ = false;
};

// The number of code points in a UTF-8 text, and the code points.
int CodePoints(std::string_view utf8);
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace mopkit::test_support
