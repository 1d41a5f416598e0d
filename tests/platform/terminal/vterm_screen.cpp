/*
 * Runs the bytes a program prints through libvterm and turns the resulting state into plain values
 * with 1-based positions. Cells and the cursor position are read from libvterm on request, whereas
 * cursor visibility, cursor shape, mouse mode and the count of scrolled-off lines live in members
 * that libvterm's callbacks update while feed parses. libvterm keeps the addresses of both the
 * callback table and this object, so the object must stay where it was constructed.
 */
#include "tests/platform/terminal/vterm_screen.h"

namespace mopkit {

namespace {

// The default test comes first because libvterm marks a default colour with flags of their own,
// beside the indexed or RGB type. A direct RGB colour has no palette index and gives -2.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_.get(), 1);
  screen_ = vterm_obtain_screen(vt_.get());
  callbacks_.settermprop = &VtScreen::OnTermProp;
  callbacks_.sb_pushline = &VtScreen::OnPushLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Reset after registering the callbacks, so that the properties it sets are reported to this
  // object.
  vterm_screen_reset(screen_, 1);
}

void VtScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

VtCell VtScreen::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  // An erased cell holds 0 and reads as a space; of a combined character only the first code point
  // is kept.
  return {raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]),
          PaletteIndex(raw.fg, true),
          PaletteIndex(raw.bg, false),
          raw.attrs.bold != 0,
          raw.attrs.underline != 0,
          raw.attrs.reverse != 0};
}

int VtScreen::cursor_row() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
  return position.row + 1;
}

int VtScreen::cursor_column() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
  return position.col + 1;
}

int VtScreen::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto& self = *static_cast<VtScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self.cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self.cursor_shape_ = value->number;
  if (prop == VTERM_PROP_MOUSE) self.mouse_mode_ = value->number;
  return 1;
}

int VtScreen::OnPushLine(int /*columns*/, const VTermScreenCell* /*cells*/, void* user) {
  ++static_cast<VtScreen*>(user)->lines_scrolled_off_;
  return 1;
}

}  // namespace mopkit
