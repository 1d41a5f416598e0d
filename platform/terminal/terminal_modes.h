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

// The room for the undo sequences of all the modes switched on.
inline constexpr size_t kUndoCapacity = 512;

// How an undo may be sent: again after a terminal that stopped reading lost
// what it had not read (a mode's reset), or once only (a pop of the title
// stack, which a second time takes whatever title is below).
enum class Undo { kRepeatable, kOnce };

// Sends `on` now and keeps `undo` for the restore, which sends the undos of
// all modes switched on, the newest first. False, sending and keeping
// nothing, when `undo` does not fit in what is left of kUndoCapacity.
[[nodiscard]] bool SwitchMode(std::string_view on, std::string_view undo,
                              Undo kind = Undo::kRepeatable);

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

// Whether the restore, once it has put the cursor below the picture, erases
// from there to the end of the screen: the host keeps a line of its own
// below the picture, which the shell's prompt must not land on.
void SetEraseBelowPicture(bool erase);

// For the signal handlers.

// The signals whose handlers use the terminal, given once before they are
// installed. All of them are held while the modes change or output is
// written, so no handler finds a change half made; all but `ending` stay held
// while a write waits for the terminal, so nothing but an end runs meanwhile.
void SetTerminalSignals(const sigset_t& ending, const sigset_t& others);

// Those signals, for a SignalHold while the modes change or output is
// written.
const sigset_t& TerminalSignals();

// Whether the terminal is taken (not restored). Async-signal-safe.
bool TerminalTaken();

// The restore of an end that the program did not choose: it first finishes
// a sequence that a write was cut in. When the terminal does not take it
// within the budget, the output it has not taken is discarded and the
// restore written again. Does nothing when the terminal is already restored.
// Async-signal-safe.
void RestoreTerminalWithinBudget();

// Writes `text` as an end does, once the terminal is restored: what the
// terminal does not take within the handlers' budget is discarded with the
// output before it, and the restore's sequences and `text` are written once
// more. Returns 0, or the errno of a write that failed (EAGAIN when the
// terminal did not take them even then). Async-signal-safe.
int WriteToTerminalWithinBudget(std::string_view text);

}  // namespace mopkit
