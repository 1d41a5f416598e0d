#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mopkit {

// The PC's keys as the BIOS reports them: a key with a character is that
// character; any other key is NUL and its scan code (the "extended" form).

// Scan codes of the extended keys.
inline constexpr uint8_t kScanCtrl2 = 3;  // Ctrl+@, which the terminal sends as NUL
inline constexpr uint8_t kScanShiftTab = 15;
inline constexpr uint8_t kScanF1 = 59;  // F1-F10 are 59-68
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanIns = 82;
inline constexpr uint8_t kScanDel = 83;
inline constexpr uint8_t kScanShiftF1 = 84;  // Shift+F1-F10 are 84-93
inline constexpr uint8_t kScanCtrlF1 = 94;   // Ctrl+F1-F10 are 94-103
inline constexpr uint8_t kScanAltF1 = 104;   // Alt+F1-F10 are 104-113
inline constexpr uint8_t kScanCtrlLeft = 115;
inline constexpr uint8_t kScanCtrlRight = 116;
inline constexpr uint8_t kScanCtrlEnd = 117;
inline constexpr uint8_t kScanCtrlPgDn = 118;
inline constexpr uint8_t kScanCtrlHome = 119;
inline constexpr uint8_t kScanAlt1 = 120;  // Alt+1-9 are 120-128
inline constexpr uint8_t kScanAlt0 = 129;
inline constexpr uint8_t kScanAltMinus = 130;
inline constexpr uint8_t kScanAltEquals = 131;
inline constexpr uint8_t kScanCtrlPgUp = 132;
inline constexpr uint8_t kScanF11 = 133;  // F12 follows, and so on below
inline constexpr uint8_t kScanShiftF11 = 135;
inline constexpr uint8_t kScanCtrlF11 = 137;
inline constexpr uint8_t kScanAltF11 = 139;
inline constexpr uint8_t kScanCtrlUp = 141;
inline constexpr uint8_t kScanCtrlDown = 145;
inline constexpr uint8_t kScanCtrlIns = 146;
inline constexpr uint8_t kScanCtrlDel = 147;
inline constexpr uint8_t kScanAltHome = 151;
inline constexpr uint8_t kScanAltUp = 152;
inline constexpr uint8_t kScanAltPgUp = 153;
inline constexpr uint8_t kScanAltLeft = 155;
inline constexpr uint8_t kScanAltRight = 157;
inline constexpr uint8_t kScanAltEnd = 159;
inline constexpr uint8_t kScanAltDown = 160;
inline constexpr uint8_t kScanAltPgDn = 161;
inline constexpr uint8_t kScanAltIns = 162;
inline constexpr uint8_t kScanAltDel = 163;

// The scan codes of Alt with a letter, from 'a'; they follow the keyboard's
// rows, not the alphabet.
inline constexpr std::array<uint8_t, 26> kScanAltLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};

constexpr uint8_t ScanAltLetter(char lower_case_letter) {
  return kScanAltLetters[static_cast<size_t>(lower_case_letter - 'a')];
}

// The characters that the program reads as keys.
inline constexpr char kCharCtrlD = 4;
inline constexpr char kCharBackspace = 8;
inline constexpr char kCharEnter = 13;
inline constexpr char kCharCtrlT = 20;
inline constexpr char kCharEsc = 27;
inline constexpr char kCharSpace = 32;

namespace pc_keys_internal {

// Every key's characters, so that each key can be viewed without owning them.
inline constexpr std::array<char, 256> kCharacters = [] {
  std::array<char, 256> characters{};
  for (size_t code = 0; code < characters.size(); ++code) {
    characters[code] = static_cast<char>(code);
  }
  return characters;
}();
inline constexpr std::array<std::array<char, 2>, 256> kExtendedForms = [] {
  std::array<std::array<char, 2>, 256> forms{};
  for (size_t code = 0; code < forms.size(); ++code) forms[code][1] = static_cast<char>(code);
  return forms;
}();

}  // namespace pc_keys_internal

// A key as PollKey returns it.
constexpr std::string_view CharacterKey(char character) {
  return {&pc_keys_internal::kCharacters[static_cast<uint8_t>(character)], 1};
}
constexpr std::string_view ExtendedKey(uint8_t scan_code) {
  return {pc_keys_internal::kExtendedForms[scan_code].data(), 2};
}

inline constexpr std::string_view kKeyCtrlD = CharacterKey(kCharCtrlD);
inline constexpr std::string_view kKeyBackspace = CharacterKey(kCharBackspace);
inline constexpr std::string_view kKeyEnter = CharacterKey(kCharEnter);
inline constexpr std::string_view kKeyCtrlT = CharacterKey(kCharCtrlT);
inline constexpr std::string_view kKeyEsc = CharacterKey(kCharEsc);
inline constexpr std::string_view kKeySpace = CharacterKey(kCharSpace);
inline constexpr std::string_view kKeyHome = ExtendedKey(kScanHome);
inline constexpr std::string_view kKeyUp = ExtendedKey(kScanUp);
inline constexpr std::string_view kKeyPgUp = ExtendedKey(kScanPgUp);
inline constexpr std::string_view kKeyLeft = ExtendedKey(kScanLeft);
inline constexpr std::string_view kKeyRight = ExtendedKey(kScanRight);
inline constexpr std::string_view kKeyEnd = ExtendedKey(kScanEnd);
inline constexpr std::string_view kKeyDown = ExtendedKey(kScanDown);
inline constexpr std::string_view kKeyPgDn = ExtendedKey(kScanPgDn);
inline constexpr std::string_view kKeyIns = ExtendedKey(kScanIns);
inline constexpr std::string_view kKeyDel = ExtendedKey(kScanDel);
inline constexpr std::string_view kKeyCtrlLeft = ExtendedKey(kScanCtrlLeft);
inline constexpr std::string_view kKeyCtrlRight = ExtendedKey(kScanCtrlRight);

// A key read by its parts, from the form the console returns it in (one
// character, or NUL and the scan code). It compares with the named keys above.
class PcKey {
 public:
  constexpr explicit PcKey(std::string_view form)
      : extended_(form.size() == 2 && form[0] == '\0'),
        last_code_(form.empty() ? uint8_t{0} : static_cast<uint8_t>(form.back())) {}

  constexpr bool is_extended() const { return extended_; }
  // The scan code of an extended key; 0 for a character.
  constexpr uint8_t scan() const { return extended_ ? last_code_ : uint8_t{0}; }
  // The character of a character key; NUL for an extended key.
  constexpr char character() const { return extended_ ? '\0' : static_cast<char>(last_code_); }
  // The code of the form's last character: the scan code of an extended key,
  // the character's code otherwise. Keys read this way take a capital P for
  // Down (scan code 80) and Alt+D (scan code 32) for Space.
  constexpr uint8_t last_code() const { return last_code_; }

  friend constexpr bool operator==(PcKey, PcKey) = default;
  friend constexpr bool operator==(PcKey key, std::string_view form) { return key == PcKey(form); }

 private:
  bool extended_;
  uint8_t last_code_;
};

}  // namespace mopkit
