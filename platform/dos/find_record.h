#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/dos/dos_kernel.h"

namespace mopkit::dos {

// DOS's 43 bytes of find data at the disk transfer address. The first 21
// are DOS's own; the kernel keeps the search and its position there, so
// that find next needs nothing but the buffer.
inline constexpr size_t kFindRecordSize = 43;
inline constexpr size_t kFindAttribute = 21;
inline constexpr size_t kFindTime = 22;
inline constexpr size_t kFindDate = 24;
inline constexpr size_t kFindSize = 26;
inline constexpr size_t kFindName = 30;
inline constexpr size_t kFindNameSize = 13;

using FindRecord = std::span<uint8_t, kFindRecordSize>;

void WriteFindRecord(const FindCursor& cursor, const FindData& found, FindRecord record);
// The search a record continues; nothing when it holds none of ours.
std::optional<FindCursor> ReadFindCursor(std::span<const uint8_t, kFindRecordSize> record);

}  // namespace mopkit::dos
