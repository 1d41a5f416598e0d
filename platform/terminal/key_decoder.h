#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace mopkit {

// Turns what a terminal sends into PC keys: one character, or NUL and the
// scan code. It does no I/O: it is fed the bytes as they arrive and told how
// much time has passed, so every terminal's sequences can be tested directly.
//
// The ESC timeout settles what waits: a lone ESC becomes the Esc key, a
// bare ESC O Alt+O, and an unfinished SS3 sequence or mouse report is
// swallowed. A CSI sequence (ESC [) whose bytes come further apart than that
// is no key, yet the pause does not end it: its rest, up to its final byte,
// is swallowed with it when it comes, so that a sequence a slow line split
// becomes neither a key nor typed text (Alt+[ and a letter typed later give
// nothing). A byte that cannot belong to it ends it and is read afresh. The
// paste start alone still counts when split so.
//
// Text pasted between the bracketed-paste markers (ESC [ 200 ~ and
// ESC [ 201 ~) is no keys: it is dropped whole, however the reads cut it,
// but for Ctrl+C, which still ends the program. A start inside a paste
// nests and needs an end of its own. An end closes the paste only once
// kEscapeTimeout of quiet follows it: the terminal writes a paste at once,
// so bytes in the same burst are the pasted text's own, an end marker in it
// included, and the paste then lasts to a later end. A paste whose end has
// not come after kPasteStallTimeout of quiet ends there, so that the
// keyboard is never dead; the rest of it, up to its first end marker, is
// dropped should it come in a later read.
class KeyDecoder {
 public:
  // A lone ESC is the Esc key once this much time has passed without the
  // rest of a sequence, and a paste ends once this much follows its end.
  static constexpr std::chrono::milliseconds kEscapeTimeout{50};
  // A paste is given up on after this much quiet without its end.
  static constexpr std::chrono::milliseconds kPasteStallTimeout{5000};

  void feed(std::string_view bytes);
  // Time passing with no input.
  void elapse(std::chrono::milliseconds time);
  // How long until an unfinished sequence (or paste) is settled, if one is
  // waiting.
  std::optional<std::chrono::milliseconds> time_left() const;

  std::optional<std::string> next_key();

 private:
  enum class State { kGround, kEscape, kCsi, kLinuxFunction, kSs3, kMouse, kUtf8, kPaste };

  void step(uint8_t byte);
  void ground(uint8_t byte);
  void escape(uint8_t byte);
  void sequence(uint8_t byte);
  void utf8(uint8_t byte);
  void mouse(uint8_t byte);
  void paste(uint8_t byte);
  void finish_csi(char final_byte);
  void finish_ss3(char final_byte);
  void settle_after_timeout();
  void start_sequence(State state);
  void start_paste();
  bool in_csi() const { return state_ == State::kCsi || state_ == State::kLinuxFunction; }
  void emit(std::string key) { keys_.push_back(std::move(key)); }
  bool waiting_on_sequence() const;

  State state_ = State::kGround;
  std::string parameters_;
  bool unusable_ = false;  // an intermediate byte or too many parameters: swallowed whole
  bool paused_ = false;    // the CSI sequence's bytes spanned the ESC timeout: no key
  int mouse_fields_left_ = 0;
  bool mouse_lead_byte_ = false;  // the last field may still take a UTF-8 continuation byte
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  int utf8_length_ = 0;
  std::string paste_marker_;  // the paste's last bytes, as far as they begin a marker
  // Starts that no end has matched yet; at 0 the paste closes at the quiet
  // after an end.
  size_t paste_depth_ = 0;
  bool paste_closing_ = false;  // the last bytes were the end that brought the depth to 0
  // A paste was given up on: a later read's bytes up to its end marker are the paste's.
  bool paste_stalled_ = false;
  std::chrono::milliseconds waited_{0};
  std::deque<std::string> keys_;
};

}  // namespace mopkit
