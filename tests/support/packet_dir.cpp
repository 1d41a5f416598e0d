/*
 * Adds a file of the requested size to the temporary directory, sets its modification time, then
 * clears its write bits if asked.
 */
#include "tests/support/packet_dir.h"

#include "tests/support/host_files.h"

namespace mopkit::e2e {

void PacketDir::add(const PacketFile& file) {
  dir_.add_file(file.name, file.size);
  const LocalTime& at = file.modified;
  test_support::SetLocalTime(path() / file.name, at.year, at.month, at.day, at.hour, at.minute,
                             at.second);
  if (file.read_only) test_support::MakeReadOnly(path() / file.name);
}

}  // namespace mopkit::e2e
