/*
 * Checks the directory, the printer's file and the terminal for a run, and words each refusal as a
 * sentence that names the cause. The functions share no state: each check returns an Attempt, and
 * StartDirectory and OpenTerminal also hand back what they found through a reference. OpenTerminal
 * picks the descriptors to read from and draw on by asking IsTheTerminal about each standard
 * stream, while the type and size checks judge values the caller has already read.
 */
#include "app/launcher/launcher_checks.h"

#include <fcntl.h>
#include <termios.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <system_error>

#include "app/launcher/deletion_record.h"
#include "app/launcher/launcher_options.h"
#include "platform/core/pc_screen.h"

namespace mopkit {

Attempt EnterDirectory(const std::filesystem::path& dir) {
  if (::chdir(dir.c_str()) != 0) {
    return Attempt::Failed("cannot work in " + QuoteHostPath(dir.native()) + ": " +
                           std::strerror(errno));
  }
  return Attempt::Worked();
}

Attempt StartDirectory(std::filesystem::path& dir) {
  std::error_code error;
  dir = std::filesystem::current_path(error);
  // No path of PATH_MAX bytes or more reaches a file, so nothing below such
  // a directory could be found.
  if (error == std::errc::filename_too_long || (!error && dir.native().size() >= PATH_MAX)) {
    // PATH_MAX counts the closing null, so where it is 4096 a path of 4095 bytes passes and one of
    // 4096 is refused.
    return Attempt::Failed("the current directory's path is longer than the system's limit of " +
                           std::to_string(PATH_MAX - 1) + " bytes");
  }
  if (!error) return Attempt::Worked();
  if (error == std::errc::no_such_file_or_directory) {
    return Attempt::Failed("the current directory no longer exists");
  }
  return Attempt::Failed("cannot read the current directory: " + error.message());
}

Attempt OpenPrinterFile(const std::filesystem::path& file) {
  // With no O_TRUNC, text already in the file survives this trial; a missing file stays behind,
  // empty.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return Attempt::Failed("cannot print to " + QuoteHostPath(file.native()) + ": " +
                           std::strerror(errno));
  }
  ::close(fd);
  return Attempt::Worked();
}

bool IsTheTerminal(int fd) {
  const pid_t session = getsid(0);
  // Both session calls return -1 on failure, and without the test of session two failures would
  // count as a match.
  return isatty(fd) != 0 && session >= 0 && tcgetsid(fd) == session;
}

Attempt OpenTerminal(Terminal& terminal) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    return Attempt::Failed(
        std::string("no terminal to draw on: there is no controlling terminal to open as "
                    "/dev/tty: ") +
        std::strerror(errno));
  }
  // Each end falls back on the new descriptor: with output sent to a file, in_fd becomes standard
  // input and out_fd stays tty.
  terminal = {tty, tty};
  if (IsTheTerminal(STDIN_FILENO)) terminal.in_fd = STDIN_FILENO;
  if (IsTheTerminal(STDOUT_FILENO)) terminal.out_fd = STDOUT_FILENO;
  // While either end uses tty it must stay open, and it passes to the caller in terminal.
  if (terminal.in_fd != tty && terminal.out_fd != tty) ::close(tty);
  return Attempt::Worked();
}

Attempt CheckTerminalType(const char* term, const TerminalInfo& info) {
  if (info.places_cursor && info.ansi_cursor) return Attempt::Worked();
  return Attempt::Failed("the terminal type " + NamedWord(term == nullptr ? "" : term) +
                         " (TERM) " +
                         (info.places_cursor ? "does not place the cursor by ANSI sequences"
                                             : "cannot place the cursor"));
}

Attempt CheckTerminalSize(const std::optional<TerminalSize>& size) {
  if (size && size->columns >= kScreenColumns && size->rows >= kLeastRows) {
    return Attempt::Worked();
  }
  return Attempt::Failed("the terminal is " + std::to_string(size ? size->columns : 0) + " by " +
                         std::to_string(size ? size->rows : 0) + "; MOPKIT needs at least " +
                         std::to_string(kScreenColumns) + " columns by " +
                         std::to_string(kLeastRows) + " rows");
}

}  // namespace mopkit
