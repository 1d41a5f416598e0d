#pragma once

#include <string>
#include <string_view>

namespace mopkit {

// Sequential text files, by file number. A file that cannot be opened reads
// as an empty file: AtEnd is true at once. A line ends at LF or CR LF (the
// end is not kept), and the text ends at the end of the file or at its first
// Ctrl+Z.
int FreeFileNumber();
void OpenForReading(std::string_view dos_name, int file_number);
std::string ReadLine(int file_number);
bool AtEnd(int file_number);
void CloseFile(int file_number);

}  // namespace mopkit
