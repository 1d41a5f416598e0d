#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// A framed one-line menu of the words of a list separated by single blanks
// (at most the first 10). Right (or M) and Left (or K) move the highlight
// round the words, Enter accepts: choice is the 1-based number of the
// highlighted word. Every other key sounds the alert. A list that yields no
// word draws nothing, reads no key and gives choice 0.
void ChoiceBar(int16_t row, int16_t column, int16_t box_style, int16_t word_colour,
               int16_t frame_colour, int16_t background, const std::string& words,
               const std::string& title, int16_t& choice);

}  // namespace mopkit
