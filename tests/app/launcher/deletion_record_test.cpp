/*
 * Checks the report on what became of each tagged packet: the quoting of host paths, the size
 * figures, one line per packet, the closing line and the note for standard error. The tests work
 * on strings alone and touch no files. Removals go into a DeletionRecord through add, in the order
 * they happened, and text, kept_lines and everything_went then answer from what was added. The
 * quoting and size functions are also tested by themselves, because the record's lines are built
 * from the same forms.
 */
#include "app/launcher/deletion_record.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

using Outcome = dos::Removal::Outcome;

// A path with nothing special in it is shown bare. Otherwise it becomes one shell word in single
// quotes: a quote inside is written '\'' and unprintable bytes go into a $'...' piece between two
// quoted ones, with no empty pair of quotes left over when that piece comes last.
TEST(DeletionRecord, HostPathsAreQuotedSoNoNameReachesTheTerminalRaw) {
  struct Case {
    const char* what;
    std::string path;
    std::string shown;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xA9d" would be read as one number. The overlong forms spell a slash in more bytes than UTF-8
  // allows, so each byte is escaped instead of being shown as a character.
  for (const Case& c : {
           Case{"plain", "/home/al/mail/MYBBS.QWK", "/home/al/mail/MYBBS.QWK"},
           Case{"UTF-8 is printable",
                "/srv/Fr\xC3\xA9"
                "d\xC3\xA9ric.qwk",
                "/srv/Fr\xC3\xA9"
                "d\xC3\xA9ric.qwk"},
           Case{"a blank", "/tmp/my bbs.qwk", "'/tmp/my bbs.qwk'"},
           Case{"a quote", "/tmp/it's.qwk", "'/tmp/it'\\''s.qwk'"},
           Case{"a line feed", "/tmp/a\nb.qwk", "'/tmp/a'$'\\n''b.qwk'"},
           Case{"an escape sequence", "/tmp/\x1B[2Jx.qwk", "'/tmp/'$'\\E''[2Jx.qwk'"},
           Case{"invalid UTF-8", "/tmp/\xFF\xFEz.qwk", "'/tmp/'$'\\377\\376''z.qwk'"},
           Case{"a C1 control in UTF-8",
                "/tmp/\xC2\x9B"
                "1m.qwk",
                "'/tmp/'$'\\302\\233''1m.qwk'"},
           Case{"an overlong slash", "/tmp/\xC0\xAF.qwk", "'/tmp/'$'\\300\\257''.qwk'"},
           Case{"an overlong slash in three bytes", "/t/\xE0\x80\xAF", "'/t/'$'\\340\\200\\257'"},
           Case{"an overlong slash in four bytes", "/t/\xF0\x80\x80\xAF",
                "'/t/'$'\\360\\200\\200\\257'"},
           Case{"an empty path", "", "''"},
           Case{"cut short at the end", "/tmp/x\xE2\x82", "'/tmp/x'$'\\342\\202'"},
           Case{"a delete byte", "/tmp/\x7F", "'/tmp/'$'\\177'"},
       }) {
    EXPECT_EQ(QuoteHostPath(c.path), c.shown) << c.what;
  }
}

// Where the character set is not UTF-8, a byte above 7Fh is no character of
// its own: every one is escaped, as a listing in shell-escape quoting shows
// it in the C locale.
TEST(DeletionRecord, OutsideUtf8EveryByteAbove7FIsEscaped) {
  struct Case {
    std::string path;
    std::string utf8;
    std::string other;
  };
  for (const Case& c : {
           Case{"na\xC3\xAFve.qwk", "na\xC3\xAFve.qwk", "'na'$'\\303\\257''ve.qwk'"},
           Case{"/m/\xE2\x82\xAC", "/m/\xE2\x82\xAC", "'/m/'$'\\342\\202\\254'"},
           Case{"/m/plain.qwk", "/m/plain.qwk", "/m/plain.qwk"},
           Case{"/m/a b", "'/m/a b'", "'/m/a b'"},
       }) {
    // The second argument says whether the character set is UTF-8. A blank needs quotes either
    // way, while the bytes C3h AFh stay a letter or become \303\257, their values in octal.
    EXPECT_EQ(QuoteHostPath(c.path, true), c.utf8) << c.path;
    EXPECT_EQ(QuoteHostPath(c.path, false), c.other) << c.path;
  }
  // The third argument is the same choice for a whole record, and must reach the paths in its
  // lines.
  DeletionRecord record(false, false, false);
  record.add({.outcome = Outcome::kDeleted, .host_path = "/m/na\xC3\xAFve.qwk", .size = 1});
  EXPECT_EQ(record.text(),
            "mopkit: deleted '/m/na'$'\\303\\257''ve.qwk' (1 byte)\n"
            "mopkit: deleted 1 packet (1 byte) in /m\n");
}

// Characters outside ASCII between two letters, and how a listing in shell-escape quoting shows
// them in a UTF-8 locale: as they are where the C library calls them printable, else byte by byte.
TEST(DeletionRecord, EveryCharacterTheCLibraryCallsUnprintableIsEscaped) {
  const struct {
    const char* what;
    std::string character;
    std::string escaped;  // empty: shown as it is
  } cases[] = {
      {"U+2028 line separator", "\xE2\x80\xA8", "\\342\\200\\250"},
      {"U+2029 paragraph separator", "\xE2\x80\xA9", "\\342\\200\\251"},
      {"U+0378 unassigned", "\xCD\xB8", "\\315\\270"},
      {"U+FFFF a noncharacter", "\xEF\xBF\xBF", "\\357\\277\\277"},
      {"U+10FFFF the last code point", "\xF4\x8F\xBF\xBF", "\\364\\217\\277\\277"},
      {"U+0085 a C1 control", "\xC2\x85", "\\302\\205"},
      {"U+00A0 no-break space", "\xC2\xA0", ""},
      {"U+00AD soft hyphen", "\xC2\xAD", ""},
      {"U+0301 combining acute", "\xCC\x81", ""},
      {"U+200B zero width space", "\xE2\x80\x8B", ""},
      {"U+3000 ideographic space", "\xE3\x80\x80", ""},
      {"U+E000 private use", "\xEE\x80\x80", ""},
      {"U+FEFF byte order mark", "\xEF\xBB\xBF", ""},
      {"U+1F600 an emoji", "\xF0\x9F\x98\x80", ""},
  };
  for (const auto& c : cases) {
    // With a letter on each side, the expected text shows the quotes both closing before the
    // escaped bytes and opening again after them. The y is also no hex digit, so nothing runs into
    // the bytes.
    const std::string path = "/tmp/x" + c.character + "y";
    EXPECT_EQ(QuoteHostPath(path), c.escaped.empty() ? path : "'/tmp/x'$'" + c.escaped + "''y'")
        << c.what;
  }
}

TEST(DeletionRecord, SizesAsTheListShowsThem) {
  // Up to seven digits are shown in bytes, beyond that six in K or M, each rounded up. 10,000,000
  // / 1024 is 9765.6 and gives 9766K. 1,023,998,976 is exactly 999,999K; one byte more would round
  // up to 1,000,000K, so the unit changes, and 976.6 gives 977M.
  for (const auto& [bytes, shown] : {std::pair<int64_t, const char*>{0, "0 bytes"},
                                     {1, "1 byte"},
                                     {999, "999 bytes"},
                                     {9'999'999, "9999999 bytes"},
                                     {10'000'000, "9766K"},
                                     {12'000'000, "11719K"},
                                     {1'023'998'976, "999999K"},
                                     {1'023'998'977, "977M"},
                                     // No cap: the record knows the true size.
                                     {5LL << 30, "5120M"},
                                     {2LL << 40, "2048G"},
                                     // Past 999,999G the figure grows; G stays the unit.
                                     {1LL << 60, "1073741824G"}}) {
    EXPECT_EQ(FormatSize(bytes), shown) << bytes;
  }
}

// Builds one removal for the tables below. The reason is given only for packets that were kept,
// and a size of -1 stands for one that is not known.
dos::Removal Packet(Outcome outcome, const char* path, int64_t size, const char* why = "") {
  return {.outcome = outcome, .host_path = path, .size = size, .why = why};
}

TEST(DeletionRecord, ALinePerPacketThenTheCountsAndTotal) {
  struct Case {
    const char* what;
    bool dry_run;
    bool trash;
    std::vector<dos::Removal> removals;
    std::string text;
  };
  // The total counts only what went: 1,200,000 + 200,000 makes 1,400,000, without the 10 bytes
  // kept. It is added up in bytes and rounded once, so 12,000,000 bytes and 5120M come to 5131.4,
  // shown as 5132M. An unknown size leaves out the brackets, and packets from more than one
  // directory leave out the "in" part. The two flags choose the closing line's verb, even when no
  // packet went.
  for (const Case& c : {
           Case{"nothing asked", false, false, {}, ""},
           Case{"two deleted, one kept",
                false,
                false,
                {Packet(Outcome::kDeleted, "/home/al/A.QWK", 1'200'000),
                 Packet(Outcome::kKept, "/home/al/B.QWK", 10, "read-only"),
                 Packet(Outcome::kDeleted, "/home/al/C.QWK", 200'000)},
                "mopkit: deleted /home/al/A.QWK (1200000 bytes)\n"
                "mopkit: kept /home/al/B.QWK (10 bytes): read-only\n"
                "mopkit: deleted /home/al/C.QWK (200000 bytes)\n"
                "mopkit: deleted 2 packets (1400000 bytes) in /home/al, kept 1\n"},
           Case{"large ones in the list's units",
                false,
                false,
                {Packet(Outcome::kDeleted, "/m/A.QWK", 12'000'000),
                 Packet(Outcome::kDeleted, "/m/B.QWK", 5LL << 30)},
                "mopkit: deleted /m/A.QWK (11719K)\n"
                "mopkit: deleted /m/B.QWK (5120M)\n"
                "mopkit: deleted 2 packets (5132M) in /m\n"},
           Case{"a dry run",
                true,
                false,
                {Packet(Outcome::kWouldDelete, "/m/A.QWK", 5)},
                "mopkit: would delete /m/A.QWK (5 bytes)\n"
                "mopkit: would delete 1 packet (5 bytes) in /m\n"},
           Case{"to the trash, all kept",
                false,
                true,
                {Packet(Outcome::kKept, "/m/A.QWK", -1, "not there any more")},
                "mopkit: kept /m/A.QWK: not there any more\n"
                "mopkit: trashed 0 packets in /m, kept 1\n"},
           Case{
               "in two directories",
               false,
               true,
               {Packet(Outcome::kTrashed, "/m/A.QWK", 1), Packet(Outcome::kTrashed, "/n/A.QWK", 1)},
               "mopkit: trashed /m/A.QWK (1 byte)\n"
               "mopkit: trashed /n/A.QWK (1 byte)\n"
               "mopkit: trashed 2 packets (2 bytes)\n"},
           Case{"an empty packet still has its size",
                false,
                false,
                {Packet(Outcome::kDeleted, "/m/E.QWK", 0)},
                "mopkit: deleted /m/E.QWK (0 bytes)\n"
                "mopkit: deleted 1 packet (0 bytes) in /m\n"},
           Case{"a directory with a blank",
                false,
                false,
                {Packet(Outcome::kDeleted, "/my mail/A.QWK", 1)},
                "mopkit: deleted '/my mail/A.QWK' (1 byte)\n"
                "mopkit: deleted 1 packet (1 byte) in '/my mail'\n"},
       }) {
    DeletionRecord record(c.dry_run, c.trash);
    for (const auto& removal : c.removals) record.add(removal);
    EXPECT_EQ(record.text(), c.text) << c.what;
    // The kept lines alone, as -q leaves them.
    std::string kept_lines;
    size_t at = 0;
    // Cuts the expected text into lines with their line feeds. The closing line starts with
    // another verb, so its own "kept" count does not make it a kept line.
    for (size_t end; (end = c.text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = c.text.substr(at, end + 1 - at);
      if (line.starts_with("mopkit: kept ")) kept_lines += line;
    }
    EXPECT_EQ(record.kept_lines(), kept_lines) << c.what;
  }
}

TEST(DeletionRecord, TheNoteOnStandardErrorKeepsItsOrder) {
  EXPECT_EQ(ClosingNote("", 0, {}), "");
  // The kept lines come first and already carry the program's name. The count of unlisted packets
  // and the remarks about the trash follow, and get the name and a line feed added here.
  EXPECT_EQ(ClosingNote("mopkit: kept /m/A.QWK (1 byte): read-only\n", 45,
                        {"the trash at /mnt/.Trash is passed over: no sticky bit"}),
            "mopkit: kept /m/A.QWK (1 byte): read-only\n"
            "mopkit: 45 more matching packets were not listed\n"
            "mopkit: the trash at /mnt/.Trash is passed over: no sticky bit\n");
  EXPECT_EQ(ClosingNote("", 1, {}), "mopkit: 1 more matching packet was not listed\n");
  // A trash passed over by every packet moved is named once; each other once too.
  EXPECT_EQ(ClosingNote("", 0, {"a passed over", "b passed over", "a passed over"}),
            "mopkit: a passed over\nmopkit: b passed over\n");
}

// Only a packet that was kept turns the answer to false. Having tagged nothing counts as
// everything gone, and in a dry run a packet that would be deleted counts as gone.
TEST(DeletionRecord, EverythingWentOnlyWhenNoTaggedPacketWasKept) {
  struct Case {
    const char* what;
    bool dry_run;
    std::vector<dos::Removal> removals;
    bool everything_went;
  };
  for (const Case& c : {
           Case{"nothing tagged", false, {}, true},
           Case{
               "all deleted",
               false,
               {Packet(Outcome::kDeleted, "/m/A.QWK", 1), Packet(Outcome::kTrashed, "/m/B.QWK", 1)},
               true},
           Case{"one kept",
                false,
                {Packet(Outcome::kDeleted, "/m/A.QWK", 1),
                 Packet(Outcome::kKept, "/m/B.QWK", 1, "read-only")},
                false},
           Case{"a dry run that would delete all",
                true,
                {Packet(Outcome::kWouldDelete, "/m/A.QWK", 1)},
                true},
           Case{"a dry run with a read-only packet",
                true,
                {Packet(Outcome::kWouldDelete, "/m/A.QWK", 1),
                 Packet(Outcome::kKept, "/m/B.QWK", 1, "read-only")},
                false},
       }) {
    // The trash flag stays false even for the case with a trashed packet, so the answer has to
    // come from the outcomes and not from the flag.
    DeletionRecord record(c.dry_run, false);
    for (const auto& removal : c.removals) record.add(removal);
    EXPECT_EQ(record.everything_went(), c.everything_went) << c.what;
    // The closing line says so too.
    EXPECT_EQ(record.text().find(", kept ") == std::string::npos, c.everything_went) << c.what;
  }
}

}  // namespace
}  // namespace mopkit
