#include "biosutil/directory_scan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <span>

#include "biosutil/attribute_letters.h"
#include "biosutil/dos_call.h"
#include "biosutil/dos_paths.h"
#include "platform/dos/dos_record.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"

namespace mopkit {

namespace {

// The buffer a caller keeps is DOS's record, byte for byte.
static_assert(kFindBufferSize == dos::kFindRecordSize);

constexpr size_t kNameWidth = 12;
// DOS leaves out hidden, system and directory entries unless the mask asks for them, so the scan
// asks for all and lets the filter letters choose.
constexpr int16_t kEveryEntry = dos::kAllAttributes;

using FindBytes = std::array<uint8_t, dos::kFindRecordSize>;

// The find data as bytes; a short buffer reads as zeros beyond its end.
FindBytes RecordOf(const std::string& buffer) {
  FindBytes record{};
  std::copy_n(buffer.begin(), std::min(buffer.size(), record.size()), record.begin());
  return record;
}

uint32_t FieldOf(const FindBytes& record, size_t offset, size_t bytes) {
  return dos::GetLittleEndian(std::span(record).subspan(offset, bytes));
}

template <typename... Args>
std::string Formatted(const char* format, Args... args) {
  std::array<char, 32> text{};
  // snprintf returns the length of the uncut text, so a format must yield at most 31 characters;
  // the time and date here yield 10.
  const int length = std::snprintf(text.data(), text.size(), format, args...);
  return std::string(text.data(), static_cast<size_t>(std::max(length, 0)));
}

// One matching letter is enough, and "N" stands for an entry with no bits set: "DN" admits
// directories and plain files but not a file with just the archive bit. An empty filter admits
// nothing.
bool FilterAdmits(const std::string& filter, uint8_t attributes) {
  for (const char letter : filter) {
    if (letter == 'N' && attributes == 0) return true;
    if ((attributes & AttributeBitOf(letter)) != 0) return true;
  }
  return false;
}

// Runs one search call with the buffer in the find block, as DOS wants it
// at the transfer address, and takes back what DOS left there.
void SearchCall(uint16_t function, const std::string* spec, std::string& buffer, int16_t& result,
                int16_t attribute_mask) {
  Registers regs;
  regs.ax = function;
  regs.cx = static_cast<uint16_t>(attribute_mask);
  {
    const ScratchTransferArea transfer_area;
    PokeBlock(kDataSegment, kScratchFind,
              std::span(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()));
    // The refusal of an unfit name needs no check here, since FindFirst has already tested it.
    if (spec != nullptr) {
      CallDosWithName(*spec, regs);
    } else {
      CallInterrupt(0x21, regs, regs);
    }
    PeekBlock(kDataSegment, kScratchFind,
              std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
  }
  result = Carry(regs) ? 1 : 0;
}

}  // namespace

void FindFirst(const std::string& spec, std::string& buffer, int16_t& result,
               int16_t attribute_mask) {
  // The full 43 bytes must be there before the call, as the buffer's size decides how much is
  // copied back. Result 1 stands if the spec does not fit.
  buffer.assign(kFindBufferSize, ' ');
  result = 1;
  if (FitsNameBlock(spec)) SearchCall(0x4E00, &spec, buffer, result, attribute_mask);
}

void FindNext(const std::string& /*spec*/, std::string& buffer, int16_t& result,
              int16_t attribute_mask) {
  if (buffer.size() != kFindBufferSize) {
    result = 2;
    return;
  }
  SearchCall(0x4F00, nullptr, buffer, result, attribute_mask);
}

void DecodeFindData(const std::string& buffer, DirEntry& entry) {
  const FindBytes record = RecordOf(buffer);
  entry.attribute = record[dos::kFindAttribute];

  const uint32_t time = FieldOf(record, dos::kFindTime, 2);
  // Two-second units and a 12-hour clock: 0x68E1 is hour 13, minute 7, unit 1, hence " 1:07:02pm".
  // Hours 0 and 12 both show as 12.
  int hour = static_cast<int>((time >> 11) & 31);
  const char* suffix = "am";
  if (hour > 11) {
    hour -= 12;
    suffix = "pm";
  }
  if (hour == 0) hour = 12;
  entry.time = Formatted("%2d:%02u:%02u%s", hour, (time >> 5) & 63, 2 * (time & 31), suffix);

  const uint32_t date = FieldOf(record, dos::kFindDate, 2);
  // Years count from 1980: 0x1667 holds 11, 3 and 7, hence " 3-07-1991".
  entry.date = Formatted("%2u-%02u-%04u", (date >> 5) & 15, date & 31, (date >> 9) + 1980);

  entry.size = static_cast<int32_t>(FieldOf(record, dos::kFindSize, 4));

  entry.name.clear();
  for (size_t at = dos::kFindName; at < buffer.size() && buffer[at] != '\0'; ++at) {
    entry.name.push_back(buffer[at]);
  }
  if (entry.name.size() < kNameWidth) entry.name.resize(kNameWidth, ' ');
}

void ScanDirectory(std::string& spec, FileTable& table, const std::string& filter, int16_t& count) {
  count = 0;
  if (spec.empty()) {
    std::string directory;
    GetCurrentDir(directory);
    if (directory.empty()) {
      spec = "\\*.*";
    } else {
      spec = directory + (directory.size() == 3 ? "*.*" : "\\*.*");
    }
  }
  // Row 0 is never written; the rows after it are all the table can take.
  const size_t capacity =
      std::min<size_t>(table.empty() ? 0 : table.size() - 1, std::numeric_limits<int16_t>::max());

  std::string buffer;
  int16_t result = 0;
  FindFirst(spec, buffer, result, kEveryEntry);
  while (result == 0) {
    const uint8_t attributes = RecordOf(buffer)[dos::kFindAttribute];
    if (FilterAdmits(filter, attributes)) {
      // Tested before the count grows, so a table of 10 rows takes 9 entries and the scan then
      // stops. Entries the filter turns away use up no row.
      if (static_cast<size_t>(count) == capacity) break;
      DirEntry entry;
      DecodeFindData(buffer, entry);
      ++count;
      table[static_cast<size_t>(count)] = {entry.name, entry.date, entry.time,
                                           " " + std::to_string(entry.size),
                                           AttributeLetters(attributes)};
    }
    FindNext(spec, buffer, result, kEveryEntry);
  }
}

}  // namespace mopkit
