#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_record.h"

namespace mopkit::dos {

// The kernel keeps the search and its position in the record's first 21
// bytes, so that find next needs nothing but the buffer.
using FindRecord = std::span<uint8_t, kFindRecordSize>;

void WriteFindRecord(const FindCursor& cursor, const FindData& found, FindRecord record);
// The search a record continues; nothing when it holds none of ours.
std::optional<FindCursor> ReadFindCursor(std::span<const uint8_t, kFindRecordSize> record);

}  // namespace mopkit::dos
