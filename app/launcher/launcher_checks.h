#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/attempt.h"
#include "platform/terminal/terminal_info.h"

namespace mopkit {

// Makes `dir` the working directory; fails where it does not exist or is no
// directory.
Attempt EnterDirectory(const std::filesystem::path& dir);

// Reads the directory the program starts in into `dir`; fails where it
// cannot be used (it was removed, say).
Attempt StartDirectory(std::filesystem::path& dir);

// Opens the printer's file for appending, creating it when missing, as the
// printer will, so that a file it cannot print to is refused at the start.
Attempt OpenPrinterFile(const std::filesystem::path& file);

// The controlling terminal, which the picture, the keys and the size all
// belong to: drawn on through standard output and read through standard
// input where each is that terminal, otherwise through a descriptor of its
// own, so that the record can go to a file, a pipe or another terminal.
// Standard input is only ever read: a shell may hand it over read-only.
struct Terminal {
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
};

// Whether `fd` is the terminal: the process's controlling terminal, one whose
// session is the process's own. (An fstat of /dev/tty names /dev/tty, not the
// terminal behind it, so the devices cannot be compared.)
bool IsTheTerminal(int fd);

// Fills in `terminal`; fails where the process has no controlling terminal.
Attempt OpenTerminal(Terminal& terminal);

// Whether the terminal type `term` (TERM, null where unset) can be drawn on:
// it must place the cursor, by ANSI sequences.
Attempt CheckTerminalType(const char* term, const TerminalInfo& info);

// A terminal of 24 rows shows all of the screen but its last row.
inline constexpr int kLeastRows = 24;

// Whether the picture fits; `size` is none where the terminal does not tell.
Attempt CheckTerminalSize(const std::optional<TerminalSize>& size);

}  // namespace mopkit
