/*
 * Interprets terminal output with libvterm and reports the resulting screen in positions counted
 * from 1 and in PC colour numbers. Bytes enter through feed(), and libvterm calls back during that
 * call to update the cursor, mouse, bell and scrolling records. Key presses and the terminal's own
 * replies leave the other way, through OnOutput to the reply sink. The callbacks hold a pointer to
 * this object, so it must keep its address while the emulator lives.
 */
#include "tests/support/terminal_screen.h"

#include <limits>
#include <utility>

namespace mopkit::test_support {

namespace {

// The lead byte carries the length and top bits, and each following byte six more: U+2502 becomes
// E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// ANSI numbers red as 1 and blue as 4; the PC the other way round.
int PcFromAnsi(int ansi) {
  const int base = ansi & 7;
  // Swaps bits 0 and 2 and keeps green and the bright bit: 6 becomes 3, and 9 becomes 12.
  return (ansi & 8) | ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
}

// The palette index as the terminal holds it: -1 its own colour, -2 a direct one.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  // Default colours are tested first because libvterm marks them with a flag beside the indexed or
  // RGB type, so such a colour can also pass the indexed test.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

// Squared distance is enough for ranking. Both colours must already be RGB, since the fields are
// read without looking at the type.
int Distance(const VTermColor& a, const VTermColor& b) {
  const int red = a.rgb.red - b.rgb.red;
  const int green = a.rgb.green - b.rgb.green;
  const int blue = a.rgb.blue - b.rgb.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

int CodePoints(std::string_view utf8) {
  int count = 0;
  for (char c : utf8) {
    // Bytes of the form 10xxxxxx continue a character; every other byte starts one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // A lead byte leaves its payload bits in the last element, and each continuation shifts in six
    // more: E2 94 82 goes 0x2, 0x94, 0x2502. The input is taken to be well formed; a continuation
    // byte at the very start is kept as a value of its own.
    if ((byte & 0xC0) == 0x80 && !out.empty()) {
      out.back() = (out.back() << 6) | (byte & 0x3F);
    } else if (byte >= 0xF0) {
      out.push_back(byte & 0x07);
    } else if (byte >= 0xE0) {
      out.push_back(byte & 0x0F);
    } else if (byte >= 0xC0) {
      out.push_back(byte & 0x1F);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_.get(), 1);
  // The screen and state belong to the emulator and are freed with it.
  screen_ = vterm_obtain_screen(vt_.get());
  state_ = vterm_obtain_state(vt_.get());
  callbacks_.settermprop = &TerminalScreen::OnSetTermProp;
  callbacks_.bell = &TerminalScreen::OnBell;
  callbacks_.sb_pushline = &TerminalScreen::OnPushLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // libvterm leaves the alternate screen off until it is enabled. The reset comes last, so that
  // the initial properties it announces reach OnSetTermProp.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_output_set_callback(vt_.get(), &TerminalScreen::OnOutput, this);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() = default;

// The parser keeps its state between calls, so an escape sequence may be split across two feeds.
void TerminalScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalScreen::resize(int rows, int columns) {
  // text() and dump() take their limits from these copies, so they must change together with the
  // emulator's size.
  rows_ = rows;
  columns_ = columns;
  // Lines that a smaller window pushes off are the window's doing, not output.
  resizing_ = true;
  vterm_set_size(vt_.get(), rows, columns);
  resizing_ = false;
}

void TerminalScreen::set_reply_sink(std::function<void(std::string_view)> sink) {
  reply_sink_ = std::move(sink);
}

// libvterm encodes the key according to the modes set by earlier output and hands the bytes to
// OnOutput.
void TerminalScreen::press(VTermKey key, VTermModifier modifier) {
  vterm_keyboard_key(vt_.get(), key, modifier);
}

void TerminalScreen::type(char32_t character, VTermModifier modifier) {
  vterm_keyboard_unichar(vt_.get(), character, modifier);
}

// Default colours become light grey on black, and indexes below 16 are renumbered directly.
// Anything else takes the nearest of the 16 palette entries.
int TerminalScreen::pc_colour(VTermColor colour, bool foreground) const {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return PcFromAnsi(colour.indexed.idx);
  }
  // Conversion overwrites its argument, which is why the colour is taken by value.
  vterm_state_convert_color_to_rgb(state_, &colour);
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int ansi = 0; ansi < 16; ++ansi) {
    VTermColor entry;
    vterm_state_get_palette_color(state_, ansi, &entry);
    vterm_state_convert_color_to_rgb(state_, &entry);
    const int distance = Distance(colour, entry);
    // The strict comparison gives a tie to the lower ANSI index.
    if (distance < best_distance) {
      best = ansi;
      best_distance = distance;
    }
  }
  return PcFromAnsi(best);
}

// Callers count from 1 and libvterm from 0, so row 1, column 1 is read at {0, 0}.
VTermScreenCell TerminalScreen::screen_cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  return raw;
}

// Keeps bold and reverse as separate flags, where cell() folds them into the colours.
RawCell TerminalScreen::raw_cell(int row, int column) const {
  const VTermScreenCell raw = screen_cell(row, column);
  return {raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]),
          PaletteIndex(raw.fg, true),
          PaletteIndex(raw.bg, false),
          raw.attrs.bold != 0,
          raw.attrs.underline != 0,
          raw.attrs.reverse != 0};
}

Cell TerminalScreen::cell(int row, int column) const {
  const VTermScreenCell raw = screen_cell(row, column);
  Cell cell;
  cell.ch = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.bold = raw.attrs.bold;
  cell.foreground = pc_colour(raw.fg, true);
  cell.background = pc_colour(raw.bg, false);
  cell.default_colours = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg) && VTERM_COLOR_IS_DEFAULT_BG(&raw.bg) &&
                         !raw.attrs.reverse;
  // Brightening comes before the swap because bold belongs to the text colour: bold ANSI red is 4,
  // then 12, and under reverse that 12 becomes the background.
  if (cell.bold && cell.foreground < 8) cell.foreground += 8;
  if (raw.attrs.reverse) std::swap(cell.foreground, cell.background);
  return cell;
}

std::string TerminalScreen::text(int row, int column, int length) const {
  std::string out;
  // Stops at the right edge: on 80 columns, ten characters from column 78 give three.
  for (int c = column; c < column + length && c <= columns_; ++c) {
    AppendUtf8(out, cell(row, c).ch);
  }
  return out;
}

std::string TerminalScreen::row_text(int row) const { return text(row, 1, columns_); }

CursorPosition TerminalScreen::cursor() const {
  VTermPos position;
  vterm_state_get_cursorpos(state_, &position);
  return {position.row + 1, position.col + 1};
}

// Examines the attributes that the next character written would get, not those of a cell on the
// screen.
bool TerminalScreen::pen_is_default() const {
  VTermValue value;
  for (VTermAttr flag : {VTERM_ATTR_BOLD, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE,
                         VTERM_ATTR_STRIKE}) {
    vterm_state_get_penattr(state_, flag, &value);
    if (value.boolean) return false;
  }
  // Underline is a style number rather than a boolean, so it is read from another member of the
  // union.
  vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &value);
  if (value.number != 0) return false;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
  return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

std::string TerminalScreen::dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    out += (row < 10 ? " " : "") + std::to_string(row) + "|";
    out += row_text(row);
    out += "|\n";
  }
  return out;
}

int TerminalScreen::OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto& self = *static_cast<TerminalScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self.cursor_visible_ = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self.cursor_shape_ = value->number;
  if (prop == VTERM_PROP_MOUSE) self.mouse_mode_ = value->number;
  // Stays set after the program returns to the main screen, recording that the switch ever
  // happened.
  if (prop == VTERM_PROP_ALTSCREEN && value->boolean) self.alternate_screen_used_ = true;
  return 1;
}

int TerminalScreen::OnBell(void* user) {
  ++static_cast<TerminalScreen*>(user)->bells_;
  return 1;
}

int TerminalScreen::OnPushLine(int /*columns*/, const VTermScreenCell* /*cells*/, void* user) {
  auto& self = *static_cast<TerminalScreen*>(user);
  // resize() raises the flag around its call, so only lines scrolled off by output count.
  if (!self.resizing_) ++self.lines_scrolled_off_;
  return 1;
}

void TerminalScreen::OnOutput(const char* bytes, size_t length, void* user) {
  auto& self = *static_cast<TerminalScreen*>(user);
  // Without a sink the bytes are dropped. The view covers libvterm's buffer, so a sink must copy
  // what it keeps.
  if (self.reply_sink_) self.reply_sink_(std::string_view(bytes, length));
}

}  // namespace mopkit::test_support
