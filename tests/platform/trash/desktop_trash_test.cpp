/*
 * Moves real files into a trash and looks at what is then on disk: the entry under files, its
 * record under info, and the folder it came from. Most tests go through TrashEntry, which opens
 * the folder, reads the user from the environment and calls MoveToTrash with a status of the entry
 * taken beforehand. A refused move has to leave what is in the folder where it was and no record
 * behind. XDG_DATA_HOME decides where the home trash is, so it has to be set before the move.
 */
#include "platform/trash/desktop_trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/trash/trash_directory.h"
#include "platform/trash/trash_info.h"
#include "platform/trash/trash_move.h"
#include "tests/platform/trash/environment_guard.h"
#include "tests/platform/trash/other_file_system.h"
#include "tests/support/temp_dir.h"

namespace mopkit::trash {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// 2023-11-14 22:13:20 in UTC, the zone every test here runs in.
constexpr std::time_t kDeletedAt = 1700000000;
// Has to change together with kDeletedAt. The record's date names no time zone, so the two agree
// only while TZ is UTC.
constexpr const char* kDeletionDate = "2023-11-14T22:13:20";
// A space and the bytes of a letter outside ASCII, both of which Path must encode.
const std::string kSpacedName = "my mail \xC3\xA9.qwk";

// A file that cannot be opened reads as empty, so a comparison with some text also shows that the
// file exists.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// What a directory holds, sorted; nothing when it does not exist.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code missing;
  // With the error_code a missing directory gives an empty range instead of an exception. A
  // comparison with an empty list therefore also holds for a trash that was never made.
  for (const auto& entry : fs::directory_iterator(directory, missing)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link gives its own status and not that of its target, which is what a
// test that trashes the link needs.
std::optional<struct stat> StatusOf(const fs::path& directory, const std::string& name) {
  struct stat status {};
  if (::lstat((directory / name).c_str(), &status) != 0) return std::nullopt;
  return status;
}

// Trashes `name` of `directory` as the kernel does: the directory held open, the entry as
// checked before.
TrashResult TrashEntry(const fs::path& directory, const std::string& name,
                       const struct stat& status) {
  const int held = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // EXPECT and not ASSERT, here and below: ASSERT returns without a value, which a function that
  // returns a TrashResult cannot do.
  EXPECT_GE(held, 0) << directory;
  const std::optional<TrashUser> user = TrashUserFromEnvironment();
  EXPECT_TRUE(user);
  TrashResult result =
      MoveToTrash(held, name, directory, status, user.value_or(TrashUser{}), kDeletedAt);
  ::close(held);
  return result;
}

// Takes the status right before the move, so the entry is unchanged since its check. Tests that
// change it in between take the status themselves and call the other overload.
TrashResult TrashEntry(const fs::path& directory, const std::string& name) {
  const std::optional<struct stat> status = StatusOf(directory, name);
  if (!status) {
    ADD_FAILURE() << "nothing to trash at " << directory / name;
    return {.moved = Attempt::Failed("nothing to trash")};
  }
  return TrashEntry(directory, name, *status);
}

// The path goes in as it is, so a caller has to pass it percent-encoded already when it holds a
// space or a byte outside ASCII.
std::string InfoText(const std::string& path) {
  return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + kDeletionDate + "\n";
}

// Each test gets a home trash of its own, at data/Trash below home_, and a separate folder,
// packets_, to trash from. The trash is not made here, so that a test can find it missing or
// prepare it by hand. Both directories have to be on one file system, as an entry reaches the
// trash by a rename and is never copied.
class DesktopTrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.set("TZ", "UTC");
    UseDataHome(home_ / "data");
  }

  // Changes the variable and trash_ together, so that the place the tests look in stays the one
  // MoveToTrash is given. A test may call it again before a move, since TrashEntry reads the
  // environment each time.
  void UseDataHome(const fs::path& data_home) {
    environment_.set("XDG_DATA_HOME", data_home.c_str());
    trash_ = data_home / "Trash";
  }

  EnvironmentGuard environment_;
  TempDir home_{"mh"};
  TempDir packets_{"mp"};
  fs::path trash_;
};

TEST_F(DesktopTrashTest, PacketMovesIntoTheHomeTrashWithItsRecord) {
  // The length is given because the bytes hold a zero after QWK, where a string built from the
  // literal alone would end. The packet has to arrive with all 14.
  const std::string bytes("QWK\0\x01\xFF packet", 14);
  packets_.file(kSpacedName, bytes);

  const TrashResult result = TrashEntry(packets_.path(), kSpacedName);
  ASSERT_TRUE(result.moved.worked()) << result.moved.why();
  EXPECT_EQ(result.moved.why(), "");
  EXPECT_FALSE(packets_.exists(kSpacedName));
  EXPECT_EQ(result.trashed_as, trash_ / "files" / kSpacedName);
  EXPECT_EQ(Contents(trash_ / "files" / kSpacedName), bytes);
  // In Path a space becomes %20 and the two bytes of the accented letter %C3%A9, while the slashes
  // stay. The record's own file name is not encoded.
  EXPECT_EQ(Contents(trash_ / "info" / (kSpacedName + ".trashinfo")),
            InfoText(packets_.path().string() + "/my%20mail%20%C3%A9.qwk"));
}

TEST_F(DesktopTrashTest, SameNameFromAnotherDirectoryGetsItsOwnEntry) {
  const fs::path first = packets_.dir("first");
  const fs::path second = packets_.dir("second");
  packets_.file("first/MAIL.QWK", "first packet");
  packets_.file("second/MAIL.QWK", "second packet");

  EXPECT_EQ(TrashEntry(first, "MAIL.QWK").trashed_as, trash_ / "files/MAIL.QWK");
  // The mark comes after the whole name, extension included, and the record's name is built from
  // the marked one: MAIL.QWK.2 goes with MAIL.QWK.2.trashinfo.
  EXPECT_EQ(TrashEntry(second, "MAIL.QWK").trashed_as, trash_ / "files/MAIL.QWK.2");
  EXPECT_EQ(Contents(trash_ / "files/MAIL.QWK"), "first packet");
  EXPECT_EQ(Contents(trash_ / "files/MAIL.QWK.2"), "second packet");
  EXPECT_EQ(Contents(trash_ / "info/MAIL.QWK.trashinfo"), InfoText((first / "MAIL.QWK").string()));
  EXPECT_EQ(Contents(trash_ / "info/MAIL.QWK.2.trashinfo"),
            InfoText((second / "MAIL.QWK").string()));
}

TEST_F(DesktopTrashTest, ANameTooLongForItsRecordIsCutShortInTheTrashAndKeptWholeInTheRecord) {
  const std::string e_acute = "\xC3\xA9";
  std::string accented;
  // 123 letters of two bytes make 246, and .qwk brings the name to 250. Of the 245 that fit, 241
  // are left for the stem, which would split the 121st letter, so 240 are kept.
  for (int i = 0; i < 123; ++i) accented += e_acute;
  // A file name holds at most 255 bytes and .trashinfo takes 10, so 245 are left for the name in
  // the trash. With 246 letters and .qwk, the stem is cut to 241 and the extension kept: 241 + 4 =
  // 245. An extension counts with its dot: 16 bytes survive, as 229 + 16, but at 17 the name is
  // simply cut after 245 bytes, 238 + 1 + 6.
  const struct {
    const char* what;
    std::string name;
    std::string trashed_as;
  } cases[] = {
      {"250 bytes", std::string(246, 'a') + ".qwk", std::string(241, 'a') + ".qwk"},
      {"cut to a name taken: cut two bytes more for its mark", std::string(241, 'a') + "bbbbb.qwk",
       std::string(239, 'a') + ".qwk.2"},
      {"cut between the bytes of a character", accented + ".qwk", accented.substr(0, 240) + ".qwk"},
      {"no extension", std::string(255, 'z'), std::string(245, 'z')},
      {"245 bytes fit as they are", std::string(241, 'y') + ".qwk", std::string(241, 'y') + ".qwk"},
      {"an extension of 16 bytes is kept", std::string(239, 'b') + "." + std::string(15, 'e'),
       std::string(229, 'b') + "." + std::string(15, 'e')},
      {"one of 17 is cut like the rest", std::string(238, 'c') + "." + std::string(16, 'e'),
       std::string(238, 'c') + "." + std::string(6, 'e')},
  };
  // The order matters, as the cases share one trash: the second name is cut to the very name the
  // first has taken, so its stem shrinks to 239 to make room for .2, and 239 + 4 + 2 is 245 again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    packets_.file(c.name, c.what);
    const TrashResult result = TrashEntry(packets_.path(), c.name);
    ASSERT_TRUE(result.moved.worked()) << result.moved.why();
    EXPECT_FALSE(packets_.exists(c.name));
    EXPECT_EQ(result.trashed_as, trash_ / "files" / c.trashed_as);
    EXPECT_EQ(Contents(result.trashed_as), c.what);
    // The record is named after the shortened name, but its Path holds the full one, so the entry
    // can be put back under the name it had.
    EXPECT_EQ(Contents(trash_ / "info" / (c.trashed_as + ".trashinfo")),
              InfoText(packets_.path().string() + "/" + PercentEncodePath(c.name)));
  }
}

TEST_F(DesktopTrashTest, ASymbolicLinkIsTrashedItselfAndWhatItPointsAtStays) {
  packets_.file("target.qwk", "the packet linked to");
  fs::create_symlink("target.qwk", packets_ / "LINK.QWK");

  const TrashResult result = TrashEntry(packets_.path(), "LINK.QWK");
  ASSERT_TRUE(result.moved.worked()) << result.moved.why();
  EXPECT_EQ(packets_.names(), std::vector<std::string>{"target.qwk"});
  EXPECT_EQ(Contents(packets_ / "target.qwk"), "the packet linked to");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(trash_ / "files/LINK.QWK")));
  // The link's text is kept as it was. Being relative, it no longer leads to the packet from
  // inside the trash.
  EXPECT_EQ(fs::read_symlink(trash_ / "files/LINK.QWK"), "target.qwk");
}

// Here the name is free in info but taken in files, so a free record name alone does not make the
// name usable. The list of info at the end also shows that no MAIL.QWK.trashinfo was left over
// from the first try.
TEST_F(DesktopTrashTest, AnEntryInFilesWithoutARecordIsNeitherReplacedNorRecordedFor) {
  fs::create_directories(trash_ / "info");
  fs::create_directories(trash_ / "files");
  std::ofstream(trash_ / "files/MAIL.QWK") << "already there";
  packets_.file("MAIL.QWK", "new packet");

  EXPECT_EQ(TrashEntry(packets_.path(), "MAIL.QWK").trashed_as, trash_ / "files/MAIL.QWK.2");
  EXPECT_EQ(Contents(trash_ / "files/MAIL.QWK"), "already there");
  EXPECT_EQ(NamesIn(trash_ / "info"), std::vector<std::string>{"MAIL.QWK.2.trashinfo"});
}

TEST_F(DesktopTrashTest, MissingTrashDirectoriesAreMadePrivate) {
  // None of these levels exists yet, so the directories above the trash have to be made as well;
  // the modes are checked from Trash downwards.
  UseDataHome(home_ / "not/yet/made");
  packets_.file("MAIL.QWK", "packet");

  ASSERT_TRUE(TrashEntry(packets_.path(), "MAIL.QWK").moved.worked());
  for (const fs::path& made : {trash_, trash_ / "files", trash_ / "info"}) {
    // The empty name makes the path end in a slash, so the status is that of the directory itself.
    // The mask takes in the set-id and sticky bits, so none of them may be set either.
    EXPECT_EQ(StatusOf(made, "")->st_mode & 07777, 0700u) << made;
  }
}

TEST_F(DesktopTrashTest, ALinkPlantedInTheTrashIsNotFollowed) {
  for (const std::string planted : {"files", "info"}) {
    SCOPED_TRACE(planted);
    const TempDir elsewhere;
    // Each round has a trash of its own, so the link planted in the first is not met again in the
    // second.
    UseDataHome(home_ / ("planted-" + planted));
    fs::create_directories(trash_ / "files");
    fs::create_directories(trash_ / "info");
    fs::remove(trash_ / planted);
    fs::create_directory_symlink(elsewhere.path(), trash_ / planted);
    packets_.file("MAIL.QWK", "packet");

    const TrashResult result = TrashEntry(packets_.path(), "MAIL.QWK");
    EXPECT_FALSE(result.moved.worked());
    EXPECT_NE(result.moved.why().find("is a symbolic link"), std::string::npos)
        << result.moved.why();
    EXPECT_TRUE(elsewhere.names().empty()) << "written through the link";
    EXPECT_EQ(Contents(packets_ / "MAIL.QWK"), "packet");
    for (const char* half : {"files", "info"}) {
      // The half that is a real directory has to stay empty too: with the link at files, no record
      // may be left in info for a packet that never moved.
      if (half != planted) {
        EXPECT_EQ(NamesIn(trash_ / half), std::vector<std::string>{});
      }
    }
  }
}

TEST_F(DesktopTrashTest, AnEntryGoneSinceItsCheckIsRefusedWithoutARecord) {
  packets_.file("MAIL.QWK", "packet");
  const std::optional<struct stat> checked = StatusOf(packets_.path(), "MAIL.QWK");
  ASSERT_TRUE(checked);
  // Removed after its status was taken, so the refusal has to come from MoveToTrash looking again
  // and not from the helper finding nothing.
  fs::remove(packets_ / "MAIL.QWK");

  const TrashResult result = TrashEntry(packets_.path(), "MAIL.QWK", *checked);
  EXPECT_FALSE(result.moved.worked());
  EXPECT_EQ(result.moved.why(), "it is no longer there");
  EXPECT_EQ(NamesIn(trash_ / "info"), std::vector<std::string>{});
}

TEST_F(DesktopTrashTest, AFilePutInTheCheckedOnesPlaceStaysWhereItIs) {
  packets_.file("MAIL.QWK", "listed packet");
  const std::optional<struct stat> checked = StatusOf(packets_.path(), "MAIL.QWK");
  ASSERT_TRUE(checked);
  // The other file is made while the first still exists and is then renamed over it, so the two
  // surely have different inode numbers. Removing the first and making a new one could give the
  // same number again.
  fs::rename(packets_.file("other", "another file"), packets_ / "MAIL.QWK");

  const TrashResult result = TrashEntry(packets_.path(), "MAIL.QWK", *checked);
  EXPECT_FALSE(result.moved.worked());
  EXPECT_EQ(result.moved.why(), "it changed after it was listed");
  EXPECT_EQ(Contents(packets_ / "MAIL.QWK"), "another file");
  EXPECT_EQ(NamesIn(trash_ / "files"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(trash_ / "info"), std::vector<std::string>{});
}

TEST_F(DesktopTrashTest, ANameLeadingOutOfItsDirectoryIsRefused) {
  packets_.file("MAIL.QWK", "packet");
  packets_.dir("sub");
  packets_.file("sub/MAIL.QWK", "packet below");
  // Each of these names leads to something that exists, so taking its status works and only the
  // form of the name can be the reason for the refusal.
  for (const std::string name : {"sub/MAIL.QWK", "sub/..", ".", ".."}) {
    SCOPED_TRACE(name);
    const TrashResult result = TrashEntry(packets_.path(), name);
    EXPECT_FALSE(result.moved.worked());
    EXPECT_EQ(result.moved.why(), "not the name of an entry in its folder");
  }
  EXPECT_EQ(packets_.names(), (std::vector<std::string>{"MAIL.QWK", "sub"}));
  EXPECT_EQ(NamesIn(packets_ / "sub"), std::vector<std::string>{"MAIL.QWK"});
  // The name is refused before any directory of the trash is made.
  EXPECT_FALSE(fs::exists(trash_));
}

TEST_F(DesktopTrashTest, AHomeTrashThatCannotExistIsRefused) {
  packets_.file("plain", "a regular file");
  // The data home would lie below a regular file, so no directory can be made there, whatever the
  // user's rights; removing permissions would not stop a test run as root.
  UseDataHome(packets_ / "plain/data");
  packets_.file("MAIL.QWK", "packet");

  const TrashResult result = TrashEntry(packets_.path(), "MAIL.QWK");
  EXPECT_FALSE(result.moved.worked());
  EXPECT_TRUE(result.moved.why().starts_with("cannot make the trash " + trash_.string() + ": "))
      << result.moved.why();
  EXPECT_EQ(Contents(packets_ / "MAIL.QWK"), "packet");
}

TEST_F(DesktopTrashTest, AMoveTheFileSystemRefusesLeavesNoRecordAndNoCopy) {
  // A directory cannot move into itself, which is where its trash is here.
  packets_.dir("mail");
  packets_.file("mail/MAIL.QWK", "packet");
  // The trash becomes mail/Trash, inside the folder to be trashed. It can be made and opened, so
  // the refusal comes only at the move itself, and whatever was prepared for the move has to be
  // gone afterwards.
  UseDataHome(packets_ / "mail");

  const TrashResult result = TrashEntry(packets_.path(), "mail");
  EXPECT_FALSE(result.moved.worked());
  EXPECT_TRUE(result.moved.why().starts_with("cannot move it into the trash: "))
      << result.moved.why();
  EXPECT_EQ(Contents(packets_ / "mail/MAIL.QWK"), "packet");
  EXPECT_EQ(NamesIn(trash_ / "files"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(trash_ / "info"), std::vector<std::string>{});
}

// As a bind mount gives it: a trash that a rename cannot reach. The packet is
// never copied across.
TEST_F(DesktopTrashTest, ATrashARenameCannotReachTakesNothing) {
  const ScratchOnOtherFileSystem scratch;
  if (scratch.path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  // The trash is opened by hand and given to MoveIntoTrash, because MoveToTrash looks for a trash
  // on the entry's own file system and would not bring the two together.
  const TrashOpening elsewhere = OpenHomeTrash(scratch.path() / "Trash");
  ASSERT_TRUE(elsewhere.trash) << elsewhere.why;
  packets_.file("MAIL.QWK", "packet");
  const std::optional<struct stat> checked = StatusOf(packets_.path(), "MAIL.QWK");
  ASSERT_TRUE(checked);
  const int held = ::open(packets_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  const TrashResult result = MoveIntoTrash(held, "MAIL.QWK", *checked, *elsewhere.trash,
                                           (packets_ / "MAIL.QWK").native(), kDeletedAt);
  ::close(held);
  EXPECT_FALSE(result.moved.worked());
  EXPECT_EQ(result.moved.why(),
            "cannot move it into the trash: the trash is on another file system");
  EXPECT_EQ(Contents(packets_ / "MAIL.QWK"), "packet");
  EXPECT_EQ(NamesIn(scratch.path() / "Trash/files"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(scratch.path() / "Trash/info"), std::vector<std::string>{});
}

// The folder held open was moved and another made at its path: the record
// would name the wrong file.
TEST_F(DesktopTrashTest, AFolderNoLongerAtItsPathIsRefusedWithoutARecord) {
  packets_.dir("mail");
  packets_.file("mail/MAIL.QWK", "packet");
  const std::optional<struct stat> checked = StatusOf(packets_ / "mail", "MAIL.QWK");
  ASSERT_TRUE(checked);
  const int held = ::open((packets_ / "mail").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  fs::rename(packets_ / "mail", packets_ / "moved");
  // With a new folder at the old path, it is not enough that the path exists. The descriptor still
  // leads to the folder now called moved, so the two have to be compared.
  packets_.dir("mail");

  const std::optional<TrashUser> user = TrashUserFromEnvironment();
  ASSERT_TRUE(user);
  const TrashResult result =
      MoveToTrash(held, "MAIL.QWK", packets_ / "mail", *checked, *user, kDeletedAt);
  ::close(held);
  EXPECT_FALSE(result.moved.worked());
  EXPECT_EQ(Contents(packets_ / "moved/MAIL.QWK"), "packet");
  EXPECT_EQ(NamesIn(trash_ / "files"), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(trash_ / "info"), std::vector<std::string>{});
}

TEST_F(DesktopTrashTest, APacketOnAnotherFileSystemGoesToTheTrashOfItsTopDirectory) {
  const ScratchOnOtherFileSystem scratch;
  if (scratch.path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string user = std::to_string(::getuid());
  const fs::path shared_trash = fs::path("/dev/shm/.Trash") / user;
  // += joins without a slash, so user 1000 gets /dev/shm/.Trash-1000, while / above makes the
  // number a directory inside .Trash.
  const fs::path own_trash = fs::path("/dev/shm/.Trash-") += user;
  // These are real trash directories that the user may already have, so the test notes which were
  // there and later removes as a whole only one that it caused to be made.
  const bool shared_trash_was_there = fs::exists(shared_trash);
  const bool own_trash_was_there = fs::exists(own_trash);
  std::ofstream(scratch.path() / "MAIL.QWK") << "packet";

  const TrashResult result = TrashEntry(scratch.path(), "MAIL.QWK");
  // Whether a trash can be used at /dev/shm depends on the machine, so both outcomes pass: a move
  // into one of the two directories, or a refusal that leaves the packet in place.
  if (result.moved.worked()) {
    // Two levels up from files/MAIL.QWK is the trash itself. The record's name is taken from
    // trashed_as as well, since an older entry may have forced a mark onto this one.
    const fs::path used = result.trashed_as.parent_path().parent_path();
    EXPECT_TRUE(used == shared_trash || used == own_trash) << used;
    EXPECT_FALSE(fs::exists(scratch.path() / "MAIL.QWK"));
    EXPECT_EQ(Contents(result.trashed_as), "packet");
    const fs::path info = used / "info" / (result.trashed_as.filename().string() + ".trashinfo");
    EXPECT_EQ(Contents(info), InfoText(scratch.path().filename().string() + "/MAIL.QWK"))
        << "the path relative to the top directory";
    fs::remove(result.trashed_as);
    fs::remove(info);
    if (!shared_trash_was_there && used == shared_trash) fs::remove_all(shared_trash);
    if (!own_trash_was_there && used == own_trash) fs::remove_all(own_trash);
  } else {
    EXPECT_TRUE(result.moved.why().starts_with("no trash on its file system"))
        << result.moved.why();
    EXPECT_EQ(Contents(scratch.path() / "MAIL.QWK"), "packet");
  }
  EXPECT_FALSE(fs::exists(trash_)) << "the home trash is no use for another file system";
}

struct UserCase {
  const char* what;
  const char* data_home;
  const char* home;
  std::optional<fs::path> home_trash;
};

// A relative path counts as if the variable were not set: data with /home/u gives
// /home/u/.local/share/Trash. When neither variable holds an absolute path there is no user at
// all, which nullopt stands for in the table.
TEST(TrashUserFromEnvironment, FindsTheHomeTrashLikeTheDesktop) {
  const UserCase cases[] = {
      {"data home set", "/data", "/home/u", "/data/Trash"},
      {"data home unset", nullptr, "/home/u", "/home/u/.local/share/Trash"},
      {"data home empty", "", "/home/u", "/home/u/.local/share/Trash"},
      {"data home relative", "data", "/home/u", "/home/u/.local/share/Trash"},
      {"data home without a home", "/data", nullptr, "/data/Trash"},
      {"neither", nullptr, nullptr, std::nullopt},
      {"home relative", nullptr, "home/u", std::nullopt},
      {"both relative", "data", "home/u", std::nullopt},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.what);
    EnvironmentGuard environment;
    environment.set("XDG_DATA_HOME", c.data_home);
    environment.set("HOME", c.home);
    const std::optional<TrashUser> user = TrashUserFromEnvironment();
    // ASSERT, because the lines below read c.home_trash whenever a user was found; the two have to
    // agree on that first.
    ASSERT_EQ(user.has_value(), c.home_trash.has_value());
    if (user) {
      EXPECT_EQ(user->home_trash, *c.home_trash);
      EXPECT_EQ(user->uid, ::getuid());
    }
  }
}

// What trash-list prints, or nothing when it cannot be run.
std::optional<std::string> TrashListOutput() {
  FILE* listing = ::popen("trash-list", "r");
  if (listing == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  // Read to the end before pclose, which closes the pipe and would cut off a listing still being
  // written.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, listing)) > 0;) {
    output.append(chunk, got);
  }
  const int status = ::pclose(listing);
  // popen starts a shell, so a missing command does not give a null stream: the shell reports it
  // with status 127. Any other exit status still counts as a listing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return std::nullopt;
  return output;
}

TEST_F(DesktopTrashTest, TrashListShowsTheEntryWithItsPathAndDate) {
  packets_.file(kSpacedName, "packet");
  ASSERT_TRUE(TrashEntry(packets_.path(), kSpacedName).moved.worked());

  const std::optional<std::string> listing = TrashListOutput();
  ASSERT_TRUE(listing) << "trash-list did not run: install trash-cli (apt-get install trash-cli)";
  // trash-list shows the path decoded, with its space and accented letter, though the record holds
  // it encoded. It inherits XDG_DATA_HOME from the test, which leads it to this trash.
  const std::string line = "2023-11-14 22:13:20 " + (packets_ / kSpacedName).string() + "\n";
  EXPECT_NE(listing->find(line), std::string::npos) << "looked for: " << line << *listing;
}

}  // namespace
}  // namespace mopkit::trash
