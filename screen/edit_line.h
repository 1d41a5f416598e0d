#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// A one-line input field on row: the prompt (if any) at column, then a
// field of width characters between the arrow heads 16 and 17, one blank
// column after the prompt. Column 0 centres the whole, and the computed
// column is written back. A negative width starts the field with text (cut
// to the width) and is written back positive; a positive one starts it blank.
//
// Typing inserts (cursor lines 6-7) or, after Ins, overwrites (lines 1-7).
// Left, Right, Home, End, Ctrl+Left and Ctrl+Right move; Del, Backspace,
// Ctrl+D (to the end) and Ctrl+T (the word) delete; Esc blanks the field.
// Enter returns its text, blanks typed included, with the cursor hidden.
// Every other key, and every key that cannot apply, sounds the alert.
// Whatever of the prompt, markers or field falls off the screen is not drawn.
void EditLine(int16_t row, int16_t& column, int16_t& width, int16_t foreground, int16_t background,
              const std::string& prompt, std::string& text);

}  // namespace mopkit
