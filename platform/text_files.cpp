/*
 * Reads DOS text files a line at a time through host streams that the current machine's DOS state
 * keeps by file number. Opening stores a stream under its number, and reading and the end test
 * look at that stream's buffer directly, so they share one position. Closing erases the entry,
 * which closes the stream and frees the number.
 */
#include "platform/text_files.h"

#include <fstream>
#include <map>
#include <memory>

#include "platform/pc/pc.h"

namespace mopkit {

namespace {

// A DOS text file ends at its first Ctrl+Z, whatever follows it.
constexpr int kEndOfText = 0x1A;

std::map<int, std::unique_ptr<std::ifstream>>& Files() { return ThePc().dos().open_files; }

std::ifstream* Find(int file_number) {
  auto& files = Files();
  const auto found = files.find(file_number);
  return found == files.end() ? nullptr : found->second.get();
}

}  // namespace

int FreeFileNumber() {
  int number = 1;
  while (Files().contains(number)) ++number;
  return number;
}

void OpenForReading(std::string_view dos_name, int file_number) {
  auto stream = std::make_unique<std::ifstream>();
  // A name with no host path, or a failed open, still leaves a closed stream stored, so the number
  // counts as taken.
  if (const auto path = ThePc().dos().kernel().host_file(dos_name)) {
    stream->open(*path, std::ios::binary);
  }
  Files()[file_number] = std::move(stream);
}

std::string ReadLine(int file_number) {
  std::string line;
  if (auto* stream = Find(file_number); stream != nullptr && stream->is_open()) {
    std::streambuf& buffer = *stream->rdbuf();
    // Peeks before consuming, so Ctrl+Z is never stepped over and later reads stop there again.
    for (int next = buffer.sgetc(); next != std::char_traits<char>::eof() && next != kEndOfText;
         next = buffer.snextc()) {
      if (next == '\n') {
        buffer.sbumpc();
        break;
      }
      line += static_cast<char>(next);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return line;
}

bool AtEnd(int file_number) {
  auto* stream = Find(file_number);
  if (stream == nullptr || !stream->is_open()) return true;
  const int next = stream->rdbuf()->sgetc();
  return next == std::char_traits<char>::eof() || next == kEndOfText;
}

void CloseFile(int file_number) { Files().erase(file_number); }

}  // namespace mopkit
