#include "biosutil/attribute_letters.h"

#include <string_view>

namespace mopkit {

std::string AttributeLetters(uint8_t attributes) {
  constexpr std::string_view kLetters = "RHSVDA";
  std::string letters;
  for (size_t bit = 0; bit < kLetters.size(); ++bit) {
    letters.push_back((attributes >> bit) & 1 ? kLetters[bit] : '_');
  }
  return letters;
}

}  // namespace mopkit
