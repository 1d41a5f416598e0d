#pragma once

#include <cstddef>
#include <string_view>

namespace mopkit {

// Widths of UTF-8 text in terminal cells, as a terminal drawing it in UTF-8
// counts them (wcwidth under a UTF-8 locale, whatever the program's own):
// wide characters take 2, combining marks 0, a byte that starts no valid
// character 1. Cuts fall between whole characters, and never between a
// character and the marks that combine with it.

int CellsOf(std::string_view text);

// The longest start of `text` that takes at most `cells`.
std::string_view FirstCells(std::string_view text, int cells);

// The longest end of `text` that takes at most `cells`, starting with a
// character of its own (not with a combining mark).
std::string_view LastCells(std::string_view text, int cells);

// Where the cell that byte `at` of `text` belongs to starts: `at` itself
// where a character that takes a cell starts there (or at the end), else
// the start of the character, or of the character its marks combine with.
size_t CellStartAt(std::string_view text, size_t at);

}  // namespace mopkit
