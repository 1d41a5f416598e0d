#pragma once

#include <string_view>

namespace mopkit {

// What is printed after the program's end: the launcher's record of the
// run. However the program ends, by its own choice or by a signal, the text
// is sent once the terminal is restored (terminal_modes.h), at most once.

// Replaces what the call before set, so the text is always whole however the
// program ends.
void SetClosingText(std::string_view text);

// Where the closing text goes: `fd` (a file or a pipe, written as it is),
// or -1 for the terminal, below what the program left there (the default).
void SetClosingOutput(int fd);
// Whether it goes to the terminal. Async-signal-safe.
bool ClosingTextOnTheTerminal();

// A note for standard error, sent after the closing text on the same ends
// (replacing what the call before set): what the run must say beside its
// record, however it ends. Where standard error is a terminal it gets the
// same budget as the closing text.
void SetClosingNote(std::string_view text);

// At an end, once the terminal is restored: sends the closing text, then the
// note, and forgets them, so that each is sent at most once. On the
// terminal, what it does not take within the handlers' budget is discarded
// with the output before it, and the restore's sequences and the closing
// text are written once more. Returns 0, or the errno of the closing text's
// write that failed (EAGAIN when the terminal did not take it even then).
// Async-signal-safe.
int SendClosingText();

}  // namespace mopkit
