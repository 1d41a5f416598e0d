/*
 * One table drives both directions, from attribute byte to six-place text and from letter back to
 * bit, so the two agree on every letter.
 */
#include "biosutil/attribute_letters.h"

#include <array>
#include <utility>

#include "platform/dos/dos_record.h"

namespace mopkit {

namespace {

// In the order of the letters, lowest bit first.
constexpr std::array<std::pair<uint8_t, char>, 6> kLetters = {{{dos::kReadOnly, 'R'},
                                                               {dos::kHidden, 'H'},
                                                               {dos::kSystem, 'S'},
                                                               {dos::kVolumeLabel, 'V'},
                                                               {dos::kDirectory, 'D'},
                                                               {dos::kArchive, 'A'}}};

}  // namespace

std::string AttributeLetters(uint8_t attributes) {
  std::string letters;
  for (const auto& [bit, letter] : kLetters) {
    // A clear bit still takes its place, so letters keep their columns: 0x21 gives "R____A".
    letters.push_back((attributes & bit) != 0 ? letter : '_');
  }
  return letters;
}

uint8_t AttributeBitOf(char letter) {
  for (const auto& [bit, known] : kLetters) {
    if (known == letter) return bit;
  }
  // Masking with 0 matches nothing, so an unknown letter in a scan's filter admits no entry by
  // itself.
  return 0;
}

}  // namespace mopkit
