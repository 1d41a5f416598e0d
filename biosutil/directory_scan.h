#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_record.h"

namespace mopkit {

// Rows of five display texts: name (12), date (10), time (10), " " + size,
// attribute letters (6). Row 0 is never written by a scan.
using FileTableRow = std::array<std::string, 5>;
using FileTable = std::vector<FileTableRow>;

inline constexpr size_t kFileTableName = 0;
inline constexpr size_t kFileTableDate = 1;
inline constexpr size_t kFileTableTime = 2;
inline constexpr size_t kFileTableSize = 3;
inline constexpr size_t kFileTableAttributes = 4;

// The 43 bytes of DOS's find data.
inline constexpr size_t kFindBufferSize = dos::kFindRecordSize;

struct DirEntry {
  std::string name;  // 12 characters, blank-filled
  std::string date;  // " 3-07-1991"
  std::string time;  // " 1:07:02pm"
  int16_t attribute = 0;
  int32_t size = 0;
};

// Result 0 with the first match in the buffer, 1 when DOS found nothing.
void FindFirst(const std::string& spec, std::string& buffer, int16_t& result,
               int16_t attribute_mask);
// Result 0 with the next match, 1 when no more, 2 when the buffer is not 43 bytes.
void FindNext(const std::string& spec, std::string& buffer, int16_t& result,
              int16_t attribute_mask);
void DecodeFindData(const std::string& buffer, DirEntry& entry);

// Fills table rows 1 to count with the entries that the filter letters admit.
// An empty spec becomes the current directory's "*.*" and is written back.
void ScanDirectory(std::string& spec, FileTable& table, const std::string& filter, int16_t& count);

}  // namespace mopkit
