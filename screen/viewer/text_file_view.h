#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mopkit {

// Reads the lines of a DOS text file into lines[1] onwards, as many as lines
// holds (lines[0] unused), each its first 255 characters. Count is the
// number of lines read, negated when lines was filled before the end of the
// file or a read failed after them; 0 when no entry matches the name, for an
// empty file, for a name that is no file (a directory), and when not even a
// first line could be read.
void ReadLines(const std::string& file_name, int16_t& count, std::vector<std::string>& lines);

// Reads the file into capacity lines and shows them with TextView (the
// arguments after count are TextView's). A file cut short at the capacity
// shows a row of asterisks in place of its last line read. Nothing is shown
// when count comes back 0 or -1, or for a capacity below 1 (count 0).
void ViewTextFile(const std::string& file_name, int16_t capacity, int16_t top, int16_t left,
                  int16_t text_colour, int16_t frame_colour, int16_t background, int16_t box_style,
                  int16_t& count, int16_t& visible, int16_t width, const std::string& title,
                  int16_t mode);

}  // namespace mopkit
