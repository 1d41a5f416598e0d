#include "platform/program/text_files.h"

#include <map>
#include <memory>

#include "platform/pc/pc.h"

namespace mopkit {

namespace {

std::map<int, std::unique_ptr<dos::HostTextFile>>& Files() { return ThePc().dos().open_files; }

dos::HostTextFile* Find(int file_number) {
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
  dos::DosState& dos = ThePc().dos();
  std::unique_ptr<dos::HostTextFile> file;
  // Read through the descriptor that was checked: a file swapped for a pipe
  // meanwhile is never opened, so the read cannot hang.
  if (OwnedFd opened = dos.kernel().open_for_reading(dos_name); opened.get() >= 0) {
    file = std::make_unique<dos::HostTextFile>(opened.release(), dos.read_file, dos.break_check());
  }
  Files()[file_number] = std::move(file);
}

std::optional<std::string> ReadLine(int file_number) {
  auto* file = Find(file_number);
  if (file == nullptr) return std::string();
  return file->read_line();
}

bool AtEnd(int file_number) {
  auto* file = Find(file_number);
  return file == nullptr || file->at_end();
}

void CloseFile(int file_number) { Files().erase(file_number); }

}  // namespace mopkit
