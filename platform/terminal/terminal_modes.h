#pragma once

#include <signal.h>

#include <cstddef>
#include <string_view>

namespace mopkit {

// The terminal as the process found it, and the one way back to it. There is
// one terminal per process, as there is one set of signal handlers to
// restore it (terminal_signals.h).
//
// Output goes through a non-blocking file description of the program's own
// where the terminal can be opened again, so that a terminal that stops
// reading never holds the program: writes wait for room with the ending
// signals deliverable, and a restore from a handler gives up what the
// terminal does not take within a few hundred milliseconds. Then it discards
// the output the terminal has not taken (the picture is abandoned anyway)
// and writes the restore and the closing text again, which then fit.

// Saves the modes of the terminal on `in_fd` and switches its input to raw:
// no line editing, echo, signals or flow control, so that Ctrl+C, Ctrl+Z,
// Ctrl+S and Ctrl+Q arrive as bytes. Output goes to `out_fd`. Bracketed
// paste is the first mode switched on, so that the key decoder can tell a
// paste from typed keys.
bool TakeTerminal(int in_fd, int out_fd);

// Sends `on` now and keeps `undo` for the restore, which sends the undos of
// all modes switched on, the newest first.
void SwitchMode(std::string_view on, std::string_view undo);

// After a suspension: raw input again and every mode switched on again.
void RetakeTerminal();

// Puts the terminal back as it was and the cursor below the picture (see
// SetPictureBottom). Waits for the terminal to take the undo sequences; an
// ending signal still ends the program meanwhile. Does nothing when the
// terminal is already restored, so every end may call it.
void RestoreTerminal();

// Writes all of `bytes`, waiting for the terminal to take them. The ending
// signals are held back except while waiting; if one ends the program then,
// the restore first finishes the escape sequence or character that the
// terminal was left inside (or cancels a sequence too long to keep), so it
// never lands in the middle of one, and resets the scroll region.
void WriteToTerminal(std::string_view bytes);

// The last terminal row that holds part of the picture (0 for none) on a
// terminal of `terminal_rows`. Every restore leaves the cursor at column 1
// of the row below it, so the shell's prompt never lands inside the picture;
// when that row is past the terminal's last, on the last row after a line
// feed that scrolls the picture up. Until it is first set, the restore
// leaves the cursor where it is.
void SetPictureBottom(int last_row, int terminal_rows);

// Where the escape sequence or UTF-8 character that `position` falls inside
// ends in `bytes`: `position` itself when it lies between two, the end of
// `bytes` when the one it falls in is unfinished there. `from` is a position
// known to start one, to scan from.
size_t ElementEnd(std::string_view bytes, size_t position, size_t from = 0);

// Whether the restore, once it has put the cursor below the picture, erases
// from there to the end of the screen: the host keeps a line of its own
// below the picture, which the shell's prompt must not land on.
void SetEraseBelowPicture(bool erase);

// What is printed after the program's end: the launcher's record of the
// run. Each call replaces what the one before set, so the text is always
// whole however the program ends.
void SetClosingText(std::string_view text);

// Where the closing text goes: `fd` (a file or a pipe, written as it is),
// or -1 for the terminal, below what the program left there (the default).
void SetClosingOutput(int fd);
// Whether it goes to the terminal. Async-signal-safe.
bool ClosingTextOnTheTerminal();

// At an end, once the terminal is restored: sends the closing text and
// forgets it, so that it is sent at most once. On the terminal, what it does
// not take within the handlers' budget is discarded with the output before
// it, and the restore's sequences and the closing text are written once
// more. Returns 0, or the errno of a write that failed (EAGAIN when the
// terminal did not take it even then). Async-signal-safe.
int SendClosingText();

// For the signal handlers.

// The signals whose handlers use the terminal, given once before they are
// installed. All of them are held while the modes change or output is
// written, so no handler finds a change half made; all but `ending` stay held
// while a write waits for the terminal, so nothing but an end runs meanwhile.
void SetTerminalSignals(const sigset_t& ending, const sigset_t& others);

// Whether the terminal is taken (not restored). Async-signal-safe.
bool TerminalTaken();

// The restore of an end that the program did not choose: it first finishes
// a sequence that a write was cut in. When the terminal does not take it
// within the budget, the output it has not taken is discarded and the
// restore written again. Does nothing when the terminal is already restored.
// Async-signal-safe.
void RestoreTerminalWithinBudget();

}  // namespace mopkit
