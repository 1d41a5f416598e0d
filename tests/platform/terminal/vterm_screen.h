#pragma once

#include <vterm.h>

#include <memory>
#include <string_view>

namespace mopkit {

// What a terminal shows in one cell, as a real terminal emulator decoded it.
struct VtCell {
  char32_t ch = U' ';
  int foreground = -1;  // ANSI palette index 0-15; -1 the terminal's own
  int background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
};

// A terminal emulator to feed the display's output into and read back.
class VtScreen {
 public:
  VtScreen(int rows, int columns);

  void feed(std::string_view bytes);
  VtCell cell(int row, int column) const;  // 1-based
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int mouse_mode() const { return mouse_mode_; }      // VTERM_PROP_MOUSE_*
  int lines_scrolled_off() const { return lines_scrolled_off_; }

 private:
  struct Deleter {
    void operator()(VTerm* vt) const { vterm_free(vt); }
  };
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);

  std::unique_ptr<VTerm, Deleter> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
  int lines_scrolled_off_ = 0;
};

}  // namespace mopkit
