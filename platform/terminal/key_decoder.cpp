#include "platform/terminal/key_decoder.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/pc_keys.h"
#include "platform/core/utf8.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestParameters = 16;
// The parameter of "ESC [ n ~" that starts a bracketed paste, and the markers
// as a paste holds them.
constexpr std::string_view kPasteStartParameter = "200";
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// The keys that come as sequences, with the PC's scan codes for the key
// alone (or with Shift, which changes nothing for these on a PC with
// NumLock off), with Shift for the function keys, with Ctrl and with Alt.
struct ScanCodes {
  uint8_t plain;
  uint8_t shift;
  uint8_t ctrl;
  uint8_t alt;
};

enum class Named { kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel };

constexpr std::array<ScanCodes, 10> kEditingKeys = {{
    {kScanUp, kScanUp, kScanCtrlUp, kScanAltUp},
    {kScanDown, kScanDown, kScanCtrlDown, kScanAltDown},
    {kScanRight, kScanRight, kScanCtrlRight, kScanAltRight},
    {kScanLeft, kScanLeft, kScanCtrlLeft, kScanAltLeft},
    {kScanHome, kScanHome, kScanCtrlHome, kScanAltHome},
    {kScanEnd, kScanEnd, kScanCtrlEnd, kScanAltEnd},
    {kScanPgUp, kScanPgUp, kScanCtrlPgUp, kScanAltPgUp},
    {kScanPgDn, kScanPgDn, kScanCtrlPgDn, kScanAltPgDn},
    {kScanIns, kScanIns, kScanCtrlIns, kScanAltIns},
    {kScanDel, kScanDel, kScanCtrlDel, kScanAltDel},
}};

constexpr ScanCodes kF1{kScanF1, kScanShiftF1, kScanCtrlF1, kScanAltF1};
constexpr ScanCodes kF11{kScanF11, kScanShiftF11, kScanCtrlF11, kScanAltF11};

// F1-F10, and F11-F12, have consecutive codes in each form.
ScanCodes FunctionKey(int number) {  // 1-12
  const ScanCodes& first = number <= 10 ? kF1 : kF11;
  const int offset = number <= 10 ? number - 1 : number - 11;
  const auto plus = [offset](uint8_t code) { return static_cast<uint8_t>(code + offset); };
  return {plus(first.plain), plus(first.shift), plus(first.ctrl), plus(first.alt)};
}

// xterm's modifier parameter: 1 plus a bit each for Shift, Alt, Ctrl and Meta.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;  // a PC has no Meta: it counts as Alt

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

Modifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0, (bits & kCtrlBit) != 0};
}

std::string Extended(uint8_t scan_code) { return std::string(ExtendedKey(scan_code)); }

std::string WithModifiers(const ScanCodes& codes, Modifiers modifiers) {
  if (modifiers.alt) return Extended(codes.alt);
  if (modifiers.ctrl) return Extended(codes.ctrl);
  if (modifiers.shift) return Extended(codes.shift);
  return Extended(codes.plain);
}

ScanCodes Editing(Named key) { return kEditingKeys[static_cast<size_t>(key)]; }

// The keys that the VT220 numbers in "ESC [ n ~".
std::optional<ScanCodes> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Editing(Named::kHome);
    case 2:
      return Editing(Named::kIns);
    case 3:
      return Editing(Named::kDel);
    case 4:
    case 8:
      return Editing(Named::kEnd);
    case 5:
      return Editing(Named::kPgUp);
    case 6:
      return Editing(Named::kPgDn);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(number - 10);
  if (number >= 17 && number <= 21) return FunctionKey(number - 11);
  if (number == 23 || number == 24) return FunctionKey(number - 12);
  return std::nullopt;
}

// Arrows, Home, End and F1-F4 as a final letter.
std::optional<ScanCodes> LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return Editing(Named::kUp);
    case 'B':
      return Editing(Named::kDown);
    case 'C':
      return Editing(Named::kRight);
    case 'D':
      return Editing(Named::kLeft);
    case 'H':
      return Editing(Named::kHome);
    case 'F':
      return Editing(Named::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final_byte - 'P' + 1);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> AltKey(uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
  if (byte >= 'a' && byte <= 'z') return Extended(ScanAltLetter(static_cast<char>(byte)));
  if (byte >= '1' && byte <= '9') return Extended(static_cast<uint8_t>(kScanAlt1 + byte - '1'));
  if (byte == '0') return Extended(kScanAlt0);
  if (byte == '-') return Extended(kScanAltMinus);
  if (byte == '=') return Extended(kScanAltEquals);
  return std::nullopt;
}

bool IsParameterByte(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  if (paste_stalled_ && state_ == State::kGround) {
    if (const size_t end = bytes.find(kPasteEnd); end != std::string_view::npos) {
      paste_stalled_ = false;
      // Ctrl+C in what is dropped still counts.
      if (bytes.substr(0, end).find('\x03') != std::string_view::npos) emit("\x03");
      bytes.remove_prefix(end + kPasteEnd.size());
      // As at any paste's end: what comes in its burst is the paste's too.
      start_paste();
      paste_depth_ = 0;
      paste_closing_ = true;
    }
  }
  for (const char byte : bytes) {
    waited_ = std::chrono::milliseconds{0};
    step(static_cast<uint8_t>(byte));
  }
}

void KeyDecoder::elapse(std::chrono::milliseconds time) {
  if (state_ == State::kPaste) {
    waited_ += time;
    if (paste_closing_ && waited_ >= kEscapeTimeout) {
      state_ = State::kGround;
    } else if (waited_ >= kPasteStallTimeout) {
      state_ = State::kGround;
      paste_stalled_ = true;
    }
    return;
  }
  if (!waiting_on_sequence()) return;
  waited_ += time;
  if (waited_ < kEscapeTimeout) return;
  if (in_csi()) {
    paused_ = true;  // kept open: its rest, when it comes, is swallowed with it
  } else {
    settle_after_timeout();
  }
}

std::optional<std::chrono::milliseconds> KeyDecoder::time_left() const {
  if (state_ == State::kPaste) {
    return (paste_closing_ ? kEscapeTimeout : kPasteStallTimeout) - waited_;
  }
  if (!waiting_on_sequence()) return std::nullopt;
  return kEscapeTimeout - waited_;
}

std::optional<std::string> KeyDecoder::next_key() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool KeyDecoder::waiting_on_sequence() const {
  // A paused CSI sequence is settled by its next byte, not by time.
  return state_ != State::kGround && state_ != State::kUtf8 && state_ != State::kPaste &&
         !(in_csi() && paused_);
}

void KeyDecoder::start_sequence(State state) {
  state_ = state;
  parameters_.clear();
  unusable_ = false;
  paused_ = false;
}

void KeyDecoder::start_paste() {
  state_ = State::kPaste;
  paste_marker_.clear();
  paste_depth_ = 1;
  paste_closing_ = false;
}

void KeyDecoder::step(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      ground(byte);
      break;
    case State::kEscape:
      escape(byte);
      break;
    case State::kCsi:
    case State::kLinuxFunction:
    case State::kSs3:
      sequence(byte);
      break;
    case State::kMouse:
      mouse(byte);
      break;
    case State::kUtf8:
      utf8(byte);
      break;
    case State::kPaste:
      paste(byte);
      break;
  }
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == kEsc) {
    start_sequence(State::kEscape);
  } else if (byte == 0x7F || byte == 0x08) {
    emit(std::string(kKeyBackspace));
  } else if (byte == 0x00) {
    emit(Extended(kScanCtrl2));  // Ctrl+@, as the PC reports Ctrl+2
  } else if (byte < 0x80) {
    emit(std::string(1, static_cast<char>(byte)));
  } else if (IsUtf8Lead(byte)) {
    state_ = State::kUtf8;
    utf8_length_ = static_cast<int>(Utf8LengthFromLead(byte));
    continuation_left_ = utf8_length_ - 1;
    code_point_ = Utf8Bits(byte);
  }
  // Any other byte above 7Fh cannot start a character and is dropped.
}

void KeyDecoder::utf8(uint8_t byte) {
  if (!IsUtf8Continuation(byte)) {
    // A character cut short: drop it and read the byte afresh.
    state_ = State::kGround;
    ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | Utf8Bits(byte);
  if (--continuation_left_ > 0) return;
  state_ = State::kGround;
  const bool overlong =
      (utf8_length_ == 3 && code_point_ < 0x800) || (utf8_length_ == 4 && code_point_ < 0x10000);
  if (code_point_ < 0x80 || overlong) return;
  if (const auto cp437 = UnicodeToCp437(code_point_)) {
    emit(std::string(1, static_cast<char>(*cp437)));
  }
}

void KeyDecoder::escape(uint8_t byte) {
  if (byte == '[') {
    start_sequence(State::kCsi);
  } else if (byte == 'O') {
    start_sequence(State::kSs3);
  } else if (byte == kEsc) {
    emit(std::string(kKeyEsc));  // the first of two: Esc pressed twice
  } else if (byte >= 0x20 && byte < 0x7F) {
    state_ = State::kGround;
    if (auto key = AltKey(byte)) emit(std::move(*key));
  } else {
    // Esc, then a key that Alt does not combine with.
    state_ = State::kGround;
    emit(std::string(kKeyEsc));
    ground(byte);
  }
}

void KeyDecoder::sequence(uint8_t byte) {
  const State state = state_;
  if (state == State::kCsi && byte == '[' && parameters_.empty() && !unusable_) {
    state_ = State::kLinuxFunction;
  } else if (IsParameterByte(byte) && state != State::kLinuxFunction) {
    if (parameters_.size() < kLongestParameters) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      unusable_ = true;
    }
  } else if (byte == '$' && state == State::kCsi) {
    // rxvt ends shifted editing keys with '$', which ECMA-48 counts as an
    // intermediate byte.
    state_ = State::kGround;
    finish_csi('$');
  } else if (IsIntermediateByte(byte) && state != State::kLinuxFunction) {
    unusable_ = true;
  } else if (state == State::kCsi && byte == 'M' && parameters_.empty() && !unusable_) {
    // A mouse report in the X10 form: three bytes follow, which are no keys.
    state_ = State::kMouse;
    mouse_fields_left_ = 3;
    mouse_lead_byte_ = false;
  } else if (IsFinalByte(byte)) {
    state_ = State::kGround;
    if (state == State::kCsi) {
      finish_csi(static_cast<char>(byte));
    } else if (state == State::kSs3) {
      finish_ss3(static_cast<char>(byte));
    } else if (!paused_ && byte >= 'A' && byte <= 'E') {
      emit(Extended(FunctionKey(byte - 'A' + 1).plain));  // the Linux console's F1-F5
    }
  } else {
    // A byte that cannot be part of a sequence: what came before is
    // swallowed, and the byte is read afresh.
    state_ = State::kGround;
    ground(byte);
  }
}

// The payload of "ESC [ M": button, column and row, each 32 plus the value.
// Normally each is one raw byte (NUL past the last column a byte can hold);
// in the extended UTF-8 form a value above 95 comes as two bytes. We cannot
// tell the forms apart, so a lead byte C2h-DFh followed by a continuation
// byte is one field, and any other byte, even one above 7Fh, a field of its
// own. A raw report whose column is 162-191 and row above 95 thus takes one
// byte too many; never an ESC, which ends a report. The reports with decimal
// parameters (with or without '<') are ordinary CSI sequences, swallowed
// whole in finish_csi.
void KeyDecoder::mouse(uint8_t byte) {
  if (mouse_lead_byte_) {
    mouse_lead_byte_ = false;
    if (IsUtf8Continuation(byte)) {
      if (mouse_fields_left_ == 0) state_ = State::kGround;
      return;
    }
    if (mouse_fields_left_ == 0) {
      // The last field was a raw byte, and the report had ended.
      state_ = State::kGround;
      ground(byte);
      return;
    }
  }
  if (byte != 0x00 && byte < 0x20) {
    // No report holds a control byte: it was cut short, and the byte is read afresh.
    state_ = State::kGround;
    ground(byte);
    return;
  }
  --mouse_fields_left_;
  mouse_lead_byte_ = IsUtf8Lead(byte) && Utf8LengthFromLead(byte) == 2;
  if (mouse_fields_left_ == 0 && !mouse_lead_byte_) state_ = State::kGround;
}

// Inside a paste: every byte but Ctrl+C is dropped; the markers are watched
// for, however far apart their bytes come. Each starts with its only ESC, so
// a byte that breaks a partial match can only start a new one if it is ESC.
void KeyDecoder::paste(uint8_t byte) {
  // Ctrl+C ends the program even here, deleting nothing more.
  if (byte == 0x03) emit("\x03");
  // A byte in the burst of the last end: that end was the pasted text's own.
  paste_closing_ = false;
  paste_marker_.push_back(static_cast<char>(byte));
  if (paste_marker_ == kPasteStart) {
    ++paste_depth_;
    paste_marker_.clear();
  } else if (paste_marker_ == kPasteEnd) {
    if (paste_depth_ > 0) --paste_depth_;
    paste_closing_ = paste_depth_ == 0;
    paste_marker_.clear();
  } else if (!kPasteStart.starts_with(paste_marker_) && !kPasteEnd.starts_with(paste_marker_)) {
    paste_marker_.clear();
    if (byte == kEsc) paste_marker_.push_back(static_cast<char>(kEsc));
  }
}

void KeyDecoder::finish_csi(char final_byte) {
  if (unusable_) return;
  // A paste start split by a pause still starts the paste: its text is no keys.
  if (final_byte == '~' && parameters_ == kPasteStartParameter) {
    start_paste();
    return;
  }
  if (paused_) return;  // split by a pause: the pieces may as well be keys typed apart
  if (!parameters_.empty() && !(parameters_[0] >= '0' && parameters_[0] <= ';')) {
    return;  // private parameters (<, =, >, ?): reports, never keys, mouse reports included
  }
  if (final_byte == 'M') return;  // urxvt's mouse report: no key ends in M
  const std::vector<int> numbers = CsiNumbers(parameters_);
  const int first = numbers.empty() ? 1 : numbers[0];
  const Modifiers modifiers = FromParameter(numbers.size() >= 2 ? numbers[1] : 1);

  if (final_byte == 'Z') {
    emit(Extended(kScanShiftTab));
  } else if (final_byte >= 'a' && final_byte <= 'd') {
    // rxvt's shifted arrows.
    emit(WithModifiers(*LetterKey(static_cast<char>(final_byte - 'a' + 'A')), {.shift = true}));
  } else if (const auto letter = LetterKey(final_byte)) {
    emit(WithModifiers(*letter, modifiers));
  } else if (const auto key = TildeKey(first)) {
    switch (final_byte) {
      case '~':
        emit(WithModifiers(*key, modifiers));
        break;
      case '^':  // rxvt: with Ctrl
      case '@':  // rxvt: with Ctrl and Shift
        emit(WithModifiers(*key, {.ctrl = true}));
        break;
      case '$':  // rxvt: with Shift
        emit(WithModifiers(*key, {.shift = true}));
        break;
      default:
        break;
    }
  }
}

void KeyDecoder::finish_ss3(char final_byte) {
  if (unusable_) return;
  // Old xterms put the modifier straight after ESC O ("ESC O 5 D").
  const std::vector<int> numbers = CsiNumbers(parameters_);
  const Modifiers modifiers = FromParameter(numbers.empty() ? 1 : numbers.back());
  if (final_byte >= 'a' && final_byte <= 'd') {
    // rxvt's Ctrl+arrows.
    emit(WithModifiers(*LetterKey(static_cast<char>(final_byte - 'a' + 'A')), {.ctrl = true}));
  } else if (final_byte == 'M') {
    emit(std::string(kKeyEnter));  // the keypad's Enter
  } else if (const auto letter = LetterKey(final_byte)) {
    emit(WithModifiers(*letter, modifiers));
  }
}

void KeyDecoder::settle_after_timeout() {
  const State state = state_;
  const bool bare = parameters_.empty() && !unusable_;
  state_ = State::kGround;
  if (state == State::kEscape) {
    emit(std::string(kKeyEsc));
  } else if (state == State::kSs3 && bare) {
    emit(*AltKey('O'));  // xterm sends Alt+O as ESC O
  }
  // An SS3 sequence cut short is swallowed, and so is a mouse report (one
  // whose last field was a raw lead byte is simply complete). A terminal
  // writes a report at once, so the wait never splits a real one, and what
  // comes after it is read as keys. (A CSI sequence is not settled here: it
  // stays open past the pause.)
}

}  // namespace mopkit
