// Quotes any host path as the deletion record prints it and checks that the
// record can be trusted: a shell reads the quoted form back as the very same
// bytes; it holds no control byte, so no name can move the cursor or pass for
// another; outside UTF-8 it holds no byte above 7Fh, and in UTF-8 it is valid
// UTF-8; and a path with nothing to quote is left as it is.
//
// Input: byte 0's low bit is whether the character set is UTF-8; the rest is
// the path (a path cannot hold a NUL, so inputs with one are passed over).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/launcher/deletion_record.h"
#include "platform/core/utf8.h"

namespace {

// What a shell does not read as itself outside quotes.
constexpr std::string_view kUnquotedSpecial = " \t\n!\"#$&()*;<>?[]^`{|}~";

// What bash makes of a word of plain characters, backslash escapes, '...'
// and $'...' (with the escapes the record writes); none where the word is
// not one a shell reads whole.
std::optional<std::string> ReadBack(std::string_view word) {
  std::string out;
  size_t at = 0;
  while (at < word.size()) {
    const char c = word[at];
    if (c == '\\') {
      if (at + 1 >= word.size()) return std::nullopt;
      out += word[at + 1];
      at += 2;
    } else if (c == '\'') {
      const size_t end = word.find('\'', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      out.append(word.substr(at + 1, end - at - 1));
      at = end + 1;
    } else if (c == '$' && at + 1 < word.size() && word[at + 1] == '\'') {
      at += 2;
      while (true) {
        if (at >= word.size()) return std::nullopt;
        const char e = word[at];
        if (e == '\'') break;
        if (e != '\\') {
          out += e;
          ++at;
          continue;
        }
        if (++at >= word.size()) return std::nullopt;
        const char kind = word[at++];
        switch (kind) {
          case 'a':
            out += '\a';
            break;
          case 'b':
            out += '\b';
            break;
          case 't':
            out += '\t';
            break;
          case 'n':
            out += '\n';
            break;
          case 'v':
            out += '\v';
            break;
          case 'f':
            out += '\f';
            break;
          case 'r':
            out += '\r';
            break;
          case 'E':
            out += '\x1b';
            break;
          case '\\':
            out += '\\';
            break;
          case '\'':
            out += '\'';
            break;
          default: {
            if (kind < '0' || kind > '7') return std::nullopt;
            unsigned value = static_cast<unsigned>(kind - '0');
            for (int more = 0; more < 2 && at < word.size() && word[at] >= '0' && word[at] <= '7';
                 ++more) {
              value = value * 8 + static_cast<unsigned>(word[at++] - '0');
            }
            out += static_cast<char>(value & 0xFF);
          }
        }
      }
      ++at;
    } else if (kUnquotedSpecial.find(c) != std::string_view::npos) {
      return std::nullopt;  // a shell would split, expand or end the word here
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const std::string_view path(reinterpret_cast<const char*>(data + 1), size - 1);
  if (path.find('\0') != std::string_view::npos) return 0;
  const std::string quoted = mopkit::QuoteHostPath(path, utf8);
  if (ReadBack(quoted) != std::string(path)) abort();
  for (size_t at = 0; at < quoted.size();) {
    const auto byte = static_cast<unsigned char>(quoted[at]);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) abort();
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const auto character = mopkit::DecodeUtf8At(quoted, at);
    if (!character) abort();
    at += character->length;
  }
  // A path of letters, digits and the plainest punctuation needs no quotes.
  const bool plain = !path.empty() && path.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789/._-+") == std::string_view::npos;
  if (plain && quoted != path) abort();
  return 0;
}
