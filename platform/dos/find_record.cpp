/*
 * Packs a search cursor and one found entry into a find record, and takes the cursor back out of
 * such a record. The drive byte doubles as the mark by which reading tells a record written here
 * from other bytes.
 */
#include "platform/dos/find_record.h"

#include <algorithm>

namespace mopkit::dos {

namespace {

// The reserved bytes: the drive (1 = A:) as DOS keeps it, the search id and
// the index of the next entry.
constexpr size_t kReservedDrive = 0;
constexpr size_t kReservedSearch = 1;
constexpr size_t kReservedNext = 5;
constexpr uint8_t kRecordDrive = kDriveC + 1;

}  // namespace

void WriteFindRecord(const FindCursor& cursor, const FindData& found, FindRecord record) {
  // The zeros also end the name: at most 12 characters are copied into its 13 bytes, so the last
  // stays NUL.
  std::fill(record.begin(), record.end(), uint8_t{0});
  record[kReservedDrive] = kRecordDrive;
  PutLittleEndian(record.subspan(kReservedSearch, 4), cursor.search);
  PutLittleEndian(record.subspan(kReservedNext, 4), cursor.next);
  record[kFindAttribute] = found.attribute;
  PutLittleEndian(record.subspan(kFindTime, 2), found.time);
  PutLittleEndian(record.subspan(kFindDate, 2), found.date);
  PutLittleEndian(record.subspan(kFindSize, 4), found.size);
  const size_t length = std::min(found.name.size(), kFindNameSize - 1);
  std::copy_n(found.name.begin(), length, record.begin() + kFindName);
}

std::optional<FindCursor> ReadFindCursor(std::span<const uint8_t, kFindRecordSize> record) {
  if (record[kReservedDrive] != kRecordDrive) return std::nullopt;
  const FindCursor cursor{.search = GetLittleEndian(record.subspan(kReservedSearch, 4)),
                          .next = GetLittleEndian(record.subspan(kReservedNext, 4))};
  // The kernel skips 0 when it numbers searches, so this id can belong to none.
  if (cursor.search == 0) return std::nullopt;
  return cursor;
}

}  // namespace mopkit::dos
