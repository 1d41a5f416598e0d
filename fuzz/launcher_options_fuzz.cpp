// Feeds the launcher's option parser any command line and checks what it
// promises: the same words give the same result; a refusal says why, with no
// control byte (C0 or DEL) of the words left raw in it; and a command line
// taken puts at most the packet kind, as typed, into the program's tail.
//
// Input: byte 0's low bit is POSIXLY_CORRECT; the rest is the words, each
// ended by a NUL (a command line's words cannot hold one). A word holding
// "dir" names a directory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/launcher/launcher_options.h"

namespace {

bool NamesADirectory(std::string_view word) { return word.find("dir") != std::string_view::npos; }

bool ShowsRaw(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool IsKind(std::string_view word) {
  if (word.size() != 3) return false;
  std::string upper(word);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper == "QWK" || upper == "REP";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool posixly_correct = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> words;
  for (size_t start = 0; start < rest.size();) {
    const size_t end = std::min(rest.find('\0', start), rest.size());
    words.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  const auto options = mopkit::ParseLauncherOptions(words, posixly_correct, NamesADirectory);
  const auto again = mopkit::ParseLauncherOptions(words, posixly_correct, NamesADirectory);
  if (options.parsed.worked() != again.parsed.worked() ||
      options.parsed.why() != again.parsed.why() || options.command_tail != again.command_tail ||
      options.directory != again.directory) {
    abort();
  }
  if (!options.parsed.worked()) {
    if (options.parsed.why().empty() || ShowsRaw(options.parsed.why())) abort();
    return 0;
  }
  const std::string_view tail = options.command_tail;
  if (!tail.empty() && (tail.front() != ' ' || !IsKind(tail.substr(1)) ||
                        std::find(words.begin(), words.end(), tail.substr(1)) == words.end())) {
    abort();
  }
  return 0;
}
