#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mopkit {

// Sequential text files, by file number. A file that cannot be opened reads
// as an empty file: AtEnd is true at once. A line ends at LF or CR LF (the
// end is not kept), and the text ends at the end of the file or at its first
// Ctrl+Z. A line keeps its first 255 characters; the rest of it is skipped.
//
// A read that fails is a result: ReadLine gives nothing in place of the
// line it cut off, and the file ends there. Until then AtEnd is false, since
// the file holds more than could be read.
int FreeFileNumber();
void OpenForReading(std::string_view dos_name, int file_number);
std::optional<std::string> ReadLine(int file_number);
bool AtEnd(int file_number);
void CloseFile(int file_number);

}  // namespace mopkit
