/*
 * Checks the text of a trash info file: the percent-encoding of the original path, then the lines
 * that hold that path and the local deletion time. Paths go in as raw bytes, including ones that
 * are not valid UTF-8. The expected times depend on TZ, so it is set before each of them.
 */
#include "platform/trash/trash_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/trash/environment_guard.h"

namespace mopkit::trash {
namespace {

struct EncodingCase {
  const char* what;
  std::string path;
  std::string encoded;
};

TEST(PercentEncodePath, KeepsOnlyUnreservedCharactersAndSlashes) {
  const EncodingCase cases[] = {
      {"plain", "/home/user/MAIL.QWK", "/home/user/MAIL.QWK"},
      {"space", "/tmp/my mail.qwk", "/tmp/my%20mail.qwk"},
      {"UTF-8 letter", "/tmp/caf\xC3\xA9.rep", "/tmp/caf%C3%A9.rep"},
      {"byte of no encoding", "/tmp/\xFF\x80", "/tmp/%FF%80"},
      {"line break that would end the Path line", "/tmp/a\nDeletionDate=x",
       "/tmp/a%0ADeletionDate%3Dx"},
      {"percent sign itself", "/tmp/100%.qwk", "/tmp/100%25.qwk"},
      {"reserved characters", "/tmp/;?:@&=+$,#", "/tmp/%3B%3F%3A%40%26%3D%2B%24%2C%23"},
      {"marks kept", "/tmp/-_.!~*'()", "/tmp/-_.!~*'()"},
      {"relative path", "mail/a b", "mail/a%20b"},
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(PercentEncodePath(c.path), c.encoded) << c.what;
  }
}

TEST(TrashInfoText, HoldsTheEncodedPathAndTheLocalDeletionTime) {
  EnvironmentGuard environment;
  environment.set("TZ", "UTC");
  EXPECT_EQ(TrashInfoText("/tmp/my mail.qwk", 1700000000),
            "[Trash Info]\nPath=/tmp/my%20mail.qwk\nDeletionDate=2023-11-14T22:13:20\n");
  // Local time, not UTC, and zero-padded.
  environment.set("TZ", "UTC-2");
  // POSIX counts offsets west of Greenwich as positive, so UTC-2 is two hours ahead:
  // 2023-12-31T23:59:59 UTC becomes 01:59:59 in the new year.
  EXPECT_EQ(DeletionDateOf(1704067199), "2024-01-01T01:59:59");
}

}  // namespace
}  // namespace mopkit::trash
