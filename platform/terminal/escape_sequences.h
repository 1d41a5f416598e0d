#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit {

// The control sequences that the terminal code sends, formatted in one
// place. Parameters are non-negative numbers written in decimal and joined
// by ';'; an empty list writes none, which the terminal reads as its default.

// DEC private modes that the terminal code switches.
inline constexpr int kAutowrapMode = 7;
inline constexpr int kCursorVisibleMode = 25;
// The terminal marks a paste with ESC [ 200 ~ and ESC [ 201 ~ around it.
inline constexpr int kBracketedPasteMode = 2004;

// A control sequence: ESC [, the parameters, the final byte.
std::string Csi(std::span<const int> parameters, char final_byte);
std::string Csi(std::initializer_list<int> parameters, char final_byte);

// The same bytes written into `out` without allocating, for what a signal
// handler sends. Returns how many were written; 0 when they do not all fit.
size_t FormatCsi(std::span<char> out, std::span<const int> parameters, char final_byte);

// DEC private mode `mode` set (ESC [ ? mode h) or reset (ESC [ ? mode l).
std::string DecSet(int mode);
std::string DecReset(int mode);

// Select graphic rendition with the parameters in order.
std::string Sgr(std::span<const int> parameters);
std::string Sgr(std::initializer_list<int> parameters);

// The cursor to 1-based `row` and `column`, in the shortest form: ESC [ H for
// the top-left corner, the row alone for column 1.
std::string CursorPosition(int row, int column);
// The cursor to column 1 of `row`, the row written even when it is 1.
std::string CursorToRow(int row);
// The cursor `columns` to the right; ESC [ C for one.
std::string CursorForward(int columns);

// Scrolling confined to rows `top` to `bottom`; the whole terminal again.
// Both home the cursor.
std::string ScrollRegion(int top, int bottom);
std::string WholeScrollRegion();

// Erases the whole terminal in the current background; from the cursor to
// the end of the terminal.
std::string EraseDisplay();
std::string EraseToDisplayEnd();
// Erases `cells` cells from the cursor on (ECH; ESC [ X for one), or the
// rest of its line (EL), in the current background on a terminal whose
// erases use it; the cursor stays.
std::string EraseCharacters(int cells);
std::string EraseToLineEnd();

// Reverse index (ESC M): the cursor up a row, scrolling the region down at
// its top margin.
std::string ReverseIndex();

// Reading them back.

// The numbers of a control sequence's parameter bytes ("12;34" gives 12,
// 34): a field left empty before a ';' is 0, a field's sub-parameters
// after ':' are passed over, and no bytes give no numbers.
std::vector<int> CsiNumbers(std::string_view parameters);

// Where the escape sequence or UTF-8 character that `position` falls inside
// ends in `bytes`: `position` itself when it lies between two, the end of
// `bytes` when the one it falls in is unfinished there. `from` is a position
// known to start one, to scan from.
size_t ElementEnd(std::string_view bytes, size_t position, size_t from = 0);

}  // namespace mopkit
