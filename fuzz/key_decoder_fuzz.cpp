// Feeds the key decoder what a terminal might send, whole, in reads cut where
// the input says, and a byte a read, and checks that the three give the same
// keys, that every key is one a PC keyboard could give, and that after a
// pause the decoder waits for nothing but a paste and, once any paste is
// closed or given up on and any sequence paused open is cut, reads a plain
// key as itself.
//
// Input: byte 0 is how many cuts to make (modulo 8), the next that many bytes
// are the lengths of the reads before each cut, and the rest is what the
// terminal sent.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using mopkit::KeyDecoder;

std::vector<std::string> Drain(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  while (auto key = decoder.next_key()) {
    const bool single = key->size() == 1;
    const bool extended = key->size() == 2 && (*key)[0] == '\0';
    if (!single && !extended) abort();
    keys.push_back(std::move(*key));
  }
  return keys;
}

// A sequence waits at most the ESC timeout; a paste, for its end, at most
// the stall timeout.
void CheckWaiting(const KeyDecoder& decoder) {
  if (const auto left = decoder.time_left()) {
    if (left->count() <= 0 ||
        *left > std::max(KeyDecoder::kEscapeTimeout, KeyDecoder::kPasteStallTimeout)) {
      abort();
    }
  }
}

// After the pause that settles every sequence, nothing but a paste is
// waiting. End markers, as many as the input could have opened pastes, and
// the quiet after them close any paste however deep (their ESC cuts a CSI
// sequence paused open): then nothing is waiting and a plain key comes
// through alone.
std::vector<std::string> Settle(KeyDecoder& decoder, size_t input_size) {
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  std::vector<std::string> keys = Drain(decoder);
  const std::string_view end = "\x1b[201~";
  std::string ends;
  for (size_t i = 0; i <= input_size / end.size(); ++i) ends += end;
  decoder.feed(ends);
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  if (!Drain(decoder).empty()) abort();
  if (decoder.time_left()) abort();
  decoder.feed("x");
  if (Drain(decoder) != std::vector<std::string>{"x"}) abort();
  return keys;
}

// A paste left open, however deep, is given up on after the stall timeout:
// keys work again once a line end has cut any sequence paused open.
void CheckStallEnds(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.elapse(KeyDecoder::kEscapeTimeout);
  decoder.elapse(KeyDecoder::kPasteStallTimeout);
  Drain(decoder);
  if (decoder.time_left()) abort();
  decoder.feed("\rx");
  if (Drain(decoder) != std::vector<std::string>{"\r", "x"}) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cuts = std::min<size_t>(static_cast<uint8_t>(input[0]) % 8, input.size() - 1);
  const std::string_view lengths = input.substr(1, cuts);
  const std::string_view bytes = input.substr(1 + cuts);

  KeyDecoder whole;
  whole.feed(bytes);
  CheckWaiting(whole);
  const std::vector<std::string> expected = Settle(whole, bytes.size());

  KeyDecoder in_reads;
  std::string_view rest = bytes;
  for (const char length : lengths) {
    const size_t read = std::min<size_t>(static_cast<uint8_t>(length), rest.size());
    in_reads.feed(rest.substr(0, read));
    rest.remove_prefix(read);
    CheckWaiting(in_reads);
  }
  in_reads.feed(rest);
  if (Settle(in_reads, bytes.size()) != expected) abort();

  KeyDecoder bytewise;
  for (const char byte : bytes) bytewise.feed(std::string_view(&byte, 1));
  if (Settle(bytewise, bytes.size()) != expected) abort();
  CheckStallEnds(bytes);
  return 0;
}
