/*
 * Checks how packets are turned into a PacketContents: the verdict, the board's details and the
 * message count. The tests build ZIP and LHA archives in memory from the fixture helpers and
 * mostly pass them through Read to ReadPacketBytes; the last two go through ReadPacket with a real
 * descriptor. Expected values come from Counted or are written out, and are compared whole where
 * possible, so an unexpected change in another field fails too. Some results go on to
 * DescribePacketContents, which ties the reader to the text built from its result.
 */
#include "platform/packet_reader/packet_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/packet_reader/packet_description.h"
#include "tests/support/packet_fixtures.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using Count = PacketContents::Count;
using Verdict = PacketContents::Verdict;
using test_support::ArchiveEntry;
using test_support::ControlDat;
using test_support::LhaArchive;
using test_support::MessageHeader;
using test_support::MessagesDat;
using test_support::ZipArchive;

// The bytes are only viewed, not copied, so `bytes` must stay alive during the call. Leaving out
// the budget uses the defaults of ReadBudget.
PacketContents Read(std::string_view bytes, PacketType type, ReadBudget budget = {}) {
  return ReadPacketBytes({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, type,
                         budget);
}

const std::string kControl = ControlDat("MY BBS", "MYBBS", "01-02-2024,10:00:00");
// The numbers are the lengths of the messages in 128-byte records. With the header record in front
// this makes 1 + 1 + 2 + 5 = 9 records, or 1152 bytes.
const std::string kMessages = MessagesDat({1, 2, 5});

// The result expected of a packet that carries kControl. Tests vary only the count and how it
// ended.
PacketContents Counted(uint64_t messages, Count count, std::string_view board_id = "MYBBS") {
  return {.verdict = Verdict::kRead,
          .board_name = "MY BBS",
          .board_id = std::string(board_id),
          .packet_date = "01-02-2024,10:00:00",
          .messages = messages,
          .count = count};
}

struct ArchiveCase {
  const char* what;
  std::string archive;
};

TEST(ReadPacket, ReadsTheBoardAndCountsTheMessagesOfEveryKindOfArchive) {
  // An entry the reader has no use for. Placed between the two it needs, it shows that passing
  // over it does not lose the place in the archive.
  const ArchiveEntry index{"MYBBS.NDX", std::string(300, 'i')};
  const ArchiveCase cases[] = {
      {"ZIP, stored", ZipArchive({{"CONTROL.DAT", kControl}, index, {"MESSAGES.DAT", kMessages}})},
      {"ZIP, deflated",
       ZipArchive({{"CONTROL.DAT", kControl, true}, {"MESSAGES.DAT", kMessages, true}})},
      {"ZIP, messages first, deflated and stored",
       ZipArchive({{"MESSAGES.DAT", kMessages, true}, index, {"CONTROL.DAT", kControl}})},
      {"ZIP, names in lower case in a folder",
       ZipArchive({{"mail/control.dat", kControl}, {"mail/Messages.Dat", kMessages, true}})},
      {"LHA", LhaArchive({{"CONTROL.DAT", kControl}, index, {"MESSAGES.DAT", kMessages}})},
      {"LHA, messages first in a DOS folder",
       LhaArchive({{"MESSAGES.DAT", kMessages}, {"MAIL\\CONTROL.DAT", kControl}})},
  };
  for (const ArchiveCase& c : cases) {
    // All the archives hold the same board and messages, so one expected value serves for every
    // format, entry order, spelling and folder.
    EXPECT_EQ(Read(c.archive, PacketType::kQwk), Counted(3, Count::kComplete)) << c.what;
  }
  EXPECT_EQ(DescribePacketContents(Read(cases[0].archive, PacketType::kQwk), PacketType::kQwk),
            "MY BBS (MYBBS), 01-02-2024, 3 messages");
}

TEST(ReadPacket, CountsTheRepliesOfTheFirstMsgEntry) {
  // Two replies, of 3 and 1 records. OTHER.MSG holds one more, so the count would be 1 if it
  // replaced the first entry and 3 if it were added.
  const std::string replies = MessagesDat({3, 1});
  const ArchiveCase cases[] = {
      {"ZIP",
       ZipArchive(
           {{"README.TXT", "x"}, {"MYBBS.MSG", replies, true}, {"OTHER.MSG", MessagesDat({1})}})},
      {"LHA", LhaArchive({{"MYBBS.MSG", replies}})},
  };
  for (const ArchiveCase& c : cases) {
    const PacketContents contents = Read(c.archive, PacketType::kRep);
    EXPECT_EQ(contents,
              (PacketContents{.verdict = Verdict::kRead, .board_id = "MYBBS", .messages = 2}))
        << c.what;
    EXPECT_EQ(DescribePacketContents(contents, PacketType::kRep), "replies to MYBBS, 2 replies");
  }
  // The stem as it is spelt in the archive, not as the type expects.
  EXPECT_EQ(Read(ZipArchive({{"rep/myBbs.msg", replies}}), PacketType::kRep).board_id, "myBbs");
}

// `counted` is the number of whole messages found before the reader stopped, and `count` tells why
// it stopped there.
struct CountCase {
  const char* what;
  std::string messages;
  uint64_t counted;
  Count count;
};

TEST(ReadPacket, SaysHowTheMessageCountStands) {
  // Two whole messages. The damaged cases append a third with a bad block count, so 2 must remain
  // counted: damage stops the count but does not throw away what came before.
  const std::string records = MessagesDat({1, 2});
  const std::string text = std::string(128, 't');
  // A block count includes the message's own header record, so "   2" is the header plus one
  // record of text. Cutting 2 of the 9 records from kMessages leaves the header, messages of 1 and
  // 2 records and 3 records of the last one's 5, hence 2 counted. Three stray bytes after the last
  // record leave all 3 messages counted but still make the file cut short.
  const CountCase cases[] = {
      {"header record only", MessagesDat({}), 0, Count::kComplete},
      {"block counts padded with spaces", records + MessageHeader("   2") + text, 3,
       Count::kComplete},
      {"ends inside a message", kMessages.substr(0, kMessages.size() - 2 * 128), 2,
       Count::kCutShort},
      {"not whole records", kMessages + "abc", 3, Count::kCutShort},
      {"empty", "", 0, Count::kCutShort},
      {"shorter than its header record", "Produced", 0, Count::kCutShort},
      {"block count 0", records + MessageHeader("0") + text, 2, Count::kDamaged},
      {"block count not a number", records + MessageHeader("2x") + text, 2, Count::kDamaged},
      {"block count blank", records + MessageHeader("") + text, 2, Count::kDamaged},
      {"block count with a space inside", records + MessageHeader("1 1") + text, 2,
       Count::kDamaged},
  };
  for (const CountCase& c : cases) {
    // Stored and deflated data may reach the reader in different pieces, and the count must not
    // depend on that.
    for (const bool deflate : {false, true}) {
      EXPECT_EQ(Read(ZipArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", c.messages, deflate}}),
                     PacketType::kQwk),
                Counted(c.counted, c.count))
          << c.what << (deflate ? ", deflated" : ", stored");
    }
  }
  // Without MESSAGES.DAT the packet is still read and names its board; only the count says that
  // the entry is missing.
  EXPECT_EQ(Read(ZipArchive({{"CONTROL.DAT", kControl}}), PacketType::kQwk),
            Counted(0, Count::kMissing));
}

struct VerdictCase {
  const char* what;
  std::string bytes;
  PacketType type;
  Verdict verdict;
};

// The fixed seed gives the same bytes in every run, as the standard lays down the output of
// mt19937, so the verdict cannot change from run to run.
std::string RandomBytes(size_t size) {
  std::mt19937 random(1234);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
  return bytes;
}

std::string Encrypted(std::string zip) {
  // In a ZIP local header the flags follow the 4-byte signature and the 2-byte version, hence
  // offset 6; bit 0 marks encryption. The data itself stays plain, so the flag alone has to bring
  // about the verdict. The archive must begin with a local header.
  zip[6] = static_cast<char>(zip[6] | 1);  // the first local header's encryption flag
  return zip;
}

TEST(ReadPacket, TellsWhyAPacketCouldNotBeRead) {
  const std::string zip = ZipArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", kMessages}});
  // An archive without entries is still an archive, so it lacks CONTROL.DAT and is not
  // kNotArchive. A name ending in a slash is a folder and does not count as replies, even with
  // .MSG before the slash.
  const VerdictCase cases[] = {
      {"random bytes", RandomBytes(4096), PacketType::kQwk, Verdict::kNotArchive},
      {"empty file", "", PacketType::kRep, Verdict::kNotArchive},
      {"zeros", std::string(1024, '\0'), PacketType::kQwk, Verdict::kNotArchive},
      {"no CONTROL.DAT", ZipArchive({{"MESSAGES.DAT", kMessages}}), PacketType::kQwk,
       Verdict::kNoControl},
      {"no entries at all", ZipArchive({}), PacketType::kQwk, Verdict::kNoControl},
      {"a QWK packet read as a REP one", zip, PacketType::kRep, Verdict::kNoReplies},
      {"a folder named like replies", ZipArchive({{"MYBBS.MSG/", ""}}), PacketType::kRep,
       Verdict::kNoReplies},
      {"archive cut short", zip.substr(0, zip.size() / 2), PacketType::kQwk, Verdict::kDamaged},
      {"ZIP deflate64", test_support::WithZipMethod(zip, 9), PacketType::kQwk,
       Verdict::kUnsupportedMethod},
      {"ZIP imploded replies",
       test_support::WithZipMethod(ZipArchive({{"MYBBS.MSG", kMessages}}), 6), PacketType::kRep,
       Verdict::kUnsupportedMethod},
      {"LHA -lh1-", LhaArchive({{"CONTROL.DAT", kControl}}, "-lh1-"), PacketType::kQwk,
       Verdict::kUnsupportedMethod},
      {"encrypted", Encrypted(zip), PacketType::kQwk, Verdict::kUnsupportedMethod},
  };
  for (const VerdictCase& c : cases) {
    const PacketContents contents = Read(c.bytes, c.type);
    EXPECT_EQ(contents.verdict, c.verdict) << c.what;
    // Only a read packet tells of its board.
    EXPECT_EQ(contents.board_name + contents.board_id + contents.packet_date, "") << c.what;
  }
}

// The reason is looked up by one word only, because the full wording belongs to libarchive. The
// description must then carry that same reason unchanged.
TEST(ReadPacket, GivesLibarchivesReasonForADamagedArchive) {
  const std::string zip = ZipArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", kMessages}});
  const PacketContents contents = Read(zip.substr(0, zip.size() / 2), PacketType::kQwk);
  ASSERT_EQ(contents.verdict, Verdict::kDamaged);
  EXPECT_NE(contents.detail.find("Truncated"), std::string::npos) << contents.detail;
  EXPECT_EQ(DescribePacketContents(contents, PacketType::kQwk),
            "damaged archive: " + contents.detail);
}

// The same -lh1- method gives kUnsupportedMethod when CONTROL.DAT uses it. On an index entry it
// must not matter, as that entry's data is never wanted.
TEST(ReadPacket, PassesOverAnEntryItDoesNotNeedWhateverItsMethod) {
  // LHA archives join end to end once the first loses its end mark.
  std::string lha = LhaArchive({{"MYBBS.NDX", std::string(300, 'i')}}, "-lh1-");
  lha.pop_back();
  lha += LhaArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", kMessages}});
  EXPECT_EQ(Read(lha, PacketType::kQwk), Counted(3, Count::kComplete));
}

TEST(ReadPacket, KeepsTheBoardNamesBytesAsTheyAre) {
  // Contents keep the raw bytes, controls included; they turn into glyphs only in the description.
  // Converting in the reader as well would translate the name twice.
  const std::string name = "\x01My\x1B BBS \xE3";
  const PacketContents contents =
      Read(ZipArchive({{"CONTROL.DAT", ControlDat(name, "PI", "01-02-2024")},
                       {"MESSAGES.DAT", kMessages}}),
           PacketType::kQwk);
  EXPECT_EQ(contents.board_name, name);
  const std::string description = DescribePacketContents(contents, PacketType::kQwk);
  EXPECT_EQ(description, "\u263AMy\u2190 BBS \u03C0 (PI), 01-02-2024, 3 messages");
}

TEST(ReadPacket, CutsALongControlLineAndStillFindsTheLinesAfterIt) {
  // Of the 2000 bytes 128 are kept. The rest of the line must still be consumed up to its end, or
  // the leftover would be taken for the next line and shift the ID and the date.
  const std::string name(2000, 'N');
  const PacketContents contents =
      Read(ZipArchive({{"CONTROL.DAT", ControlDat(name, "MYBBS", "01-02-2024,10:00:00"), true},
                       {"MESSAGES.DAT", kMessages}}),
           PacketType::kQwk);
  EXPECT_EQ(contents.board_name, std::string(128, 'N'));
  // Fields go by line number: the ID follows the comma on the fifth line and the date is the
  // sixth, as the short hand-written file below also shows.
  EXPECT_EQ(contents.board_id, "MYBBS");
  EXPECT_EQ(contents.packet_date, "01-02-2024,10:00:00");
  // A line ending in LF alone and an ID between spaces.
  EXPECT_EQ(Read(ZipArchive({{"CONTROL.DAT", "MY BBS\na\nb\nc\n7 ,  MYBBS \n01-02-2024"}}),
                 PacketType::kQwk),
            (PacketContents{.verdict = Verdict::kRead,
                            .board_name = "MY BBS",
                            .board_id = "MYBBS",
                            .packet_date = "01-02-2024",
                            .count = Count::kMissing}));
}

TEST(ReadPacket, ReadsOnlyTheFirstFourKilobytesOfControlDat) {
  // 400 names of 21 characters come to 8400 bytes, well past the 4 KiB limit, while the board's
  // own lines stay at the front.
  const std::vector<std::string> conferences(400, "123 A CONFERENCE NAME");
  const std::string long_control =
      ControlDat("MY BBS", "MYBBS", "01-02-2024,10:00:00", conferences);
  // Guards the premise: with a shorter file the test would pass without reaching the limit.
  ASSERT_GT(long_control.size(), 4096u);
  EXPECT_EQ(Read(ZipArchive({{"CONTROL.DAT", long_control, true}, {"MESSAGES.DAT", kMessages}}),
                 PacketType::kQwk),
            Counted(3, Count::kComplete));

  // Lines that start past 4 KiB are never seen.
  const std::string far_control =
      "MY BBS\r\n" + std::string(4100, 'x') + "\r\nb\r\nc\r\n0,FAR\r\nd\r\n";
  // The first line takes 8 bytes and the second 4102, so the line with the ID starts at byte 4116,
  // past 4096. ID and date stay empty, yet the messages are still counted.
  const PacketContents far = Read(
      ZipArchive({{"CONTROL.DAT", far_control}, {"MESSAGES.DAT", kMessages}}), PacketType::kQwk);
  EXPECT_EQ(far,
            (PacketContents{.verdict = Verdict::kRead, .board_name = "MY BBS", .messages = 3}));
}

TEST(ReadPacket, StopsCountingAtTheInflateBudget) {
  // 2 MiB of one-record messages, deflated to a few kilobytes.
  const std::vector<unsigned> ones(2 * 8192, 1);
  const std::string packet =
      ZipArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", MessagesDat(ones), true}});
  const ReadBudget budget{.inflated_bytes = 1 << 20};
  const PacketContents contents = Read(packet, PacketType::kQwk, budget);
  // The messages that lie whole within what is left of the budget after CONTROL.DAT.
  const uint64_t within = (budget.inflated_bytes - kControl.size()) / 128 - 1;
  // CONTROL.DAT is inflated first and uses up part of the budget. What is left is rounded down to
  // whole records, less one for the header record; each message is one record. Were CONTROL.DAT
  // 100 bytes long, that would be 1048476 / 128 = 8191 records, so 8190 messages.
  EXPECT_EQ(contents, Counted(within, Count::kBudget));
  EXPECT_EQ(DescribePacketContents(contents, PacketType::kQwk),
            "MY BBS (MYBBS), 01-02-2024, at least " + std::to_string(within) + " messages");
  // The same packet counts to its end under the default budget, so the earlier stop came from the
  // budget and not from the packet.
  EXPECT_EQ(Read(packet, PacketType::kQwk).count, Count::kComplete);
}

TEST(ReadPacket, StopsAtTheTimeBudget) {
  const std::string packet = ZipArchive({{"CONTROL.DAT", kControl}, {"MESSAGES.DAT", kMessages}});
  // A budget already spent before the first piece.
  const PacketContents contents =
      Read(packet, PacketType::kQwk, {.cpu = std::chrono::milliseconds(-1)});
  // Spent time limits the count, not the verdict. How many messages were reached is left open.
  EXPECT_EQ(contents.verdict, Verdict::kRead);
  EXPECT_EQ(contents.count, Count::kBudget);
}

TEST(ReadPacket, ReadsFromADescriptorAsAStream) {
  // The messages come before CONTROL.DAT, so on a stream they have to be counted as they pass;
  // there is no going back for them.
  const std::string packet = LhaArchive(
      {{"MESSAGES.DAT", MessagesDat(std::vector<unsigned>(1000, 2))}, {"CONTROL.DAT", kControl}});
  // A pipe cannot seek, nor hand over more than it holds at a time.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  PacketContents contents;
  // The reader needs a thread of its own: a pipe holds a limited amount, and writing more than
  // that with nobody reading would block for ever.
  std::thread reader([&] { contents = ReadPacket(ends[0], PacketType::kQwk); });
  for (size_t at = 0; at < packet.size(); at += 1000) {
    const std::string_view piece = std::string_view(packet).substr(at, 1000);
    // A short write would leave a gap in the archive, so each piece must go in whole. The last one
    // may be under 1000 bytes, as substr stops at the end.
    ASSERT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
  }
  ::close(ends[1]);
  // Closing the write end gives the reader its end of file. The join must come before `contents`
  // is compared, as the thread fills it without a lock.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(contents, Counted(1000, Count::kComplete));

  const test_support::TempDir dir;
  const int file = ::open(dir.file("MYBBS.QWK", packet).c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  // The same packet from an ordinary file, which can seek, must give the same result.
  EXPECT_EQ(ReadPacket(file, PacketType::kQwk), Counted(1000, Count::kComplete));
  ::close(file);
}

TEST(ReadPacket, ADescriptorThatCannotBeReadIsUnreadable) {
  // A directory opens for reading, but read() on it fails, so the error turns up only once the
  // reader asks for bytes.
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(ReadPacket(directory, PacketType::kQwk).verdict, Verdict::kUnreadable);
  ::close(directory);
  // Here the descriptor itself is invalid; the verdict is the same as for a failing read.
  EXPECT_EQ(ReadPacket(-1, PacketType::kRep).verdict, Verdict::kUnreadable);
}

}  // namespace
}  // namespace mopkit
