/*
 * Checks which trash folder is opened in the top directory of a file system, and how that top
 * directory is found. Temporary directories play the top directory, since OpenTopdirTrash is
 * handed both the path and the uid. A table of cases prepares each layout and states the folder to
 * be chosen and any shared one passed over; separate tests cover folders owned by someone else and
 * links in place of files or info. The remaining tests compare device numbers from stat with what
 * the two lookup functions return.
 */
#include "platform/trash/trash_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/platform/trash/other_file_system.h"
#include "tests/support/temp_dir.h"

namespace mopkit::trash {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// A path that cannot be examined gives 0, which cannot be mistaken for the 0700 expected of a
// trash folder.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// symlink_status keeps a link to an empty directory from passing. The first test also shields
// is_empty, which throws when the path does not exist.
bool IsEmptyDirectory(const fs::path& path) {
  return fs::is_directory(fs::symlink_status(path)) && fs::is_empty(path);
}

// The mode is set with chmod because the umask trims what create_directory asks for: with a umask
// of 022 a directory would start as 0755. A directory that already exists is accepted and only has
// its mode changed.
void MakeDirectory(const fs::path& path, mode_t mode) {
  fs::create_directory(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct TopdirCase {
  const char* what;
  // Prepares the top directory of user `uid`; `elsewhere` lies outside it and must stay empty.
  std::function<void(const fs::path& top, const fs::path& elsewhere, const std::string& uid)>
      prepare;
  // The trash chosen, relative to the top directory; empty when none is to be used.
  std::string chosen;
  // The shared trash passed over and why, relative to the top directory; empty when none was.
  std::string passed_over = "";
};

// The shared .Trash/$uid comes first and .Trash-$uid is the fallback. For uid 1000, a .Trash of
// mode 0777 leads to .Trash-1000 and a note that .Trash has no sticky bit; a .Trash that is simply
// absent leads there without a note.
TEST(OpenTopdirTrash, UsesTheSharedTrashOnlyWhenItIsARealStickyDirectory) {
  const uid_t uid = ::getuid();
  const std::string user = std::to_string(uid);
  const TopdirCase cases[] = {
      {"no .Trash", [](auto&, auto&, auto&) {}, ".Trash-" + user},
      {"sticky .Trash", [](auto& top, auto&, auto&) { MakeDirectory(top / ".Trash", 01777); },
       ".Trash/" + user},
      {"sticky .Trash holding the user's folder",
       [](auto& top, auto&, auto& uid_name) {
         MakeDirectory(top / ".Trash", 01777);
         MakeDirectory(top / ".Trash" / uid_name, 0700);
       },
       ".Trash/" + user},
      {".Trash not sticky", [](auto& top, auto&, auto&) { MakeDirectory(top / ".Trash", 0777); },
       ".Trash-" + user, ".Trash: it has no sticky bit"},
      {".Trash a link to a sticky directory",
       [](auto& top, auto& elsewhere, auto&) {
         // The target gets the sticky bit, so being a link is the only thing that can rule this
         // .Trash out.
         MakeDirectory(elsewhere, 01777);
         fs::create_directory_symlink(elsewhere, top / ".Trash");
       },
       ".Trash-" + user, ".Trash: it is a symbolic link"},
      {".Trash a regular file", [](auto& top, auto&, auto&) { std::ofstream(top / ".Trash"); },
       ".Trash-" + user, ".Trash: it is not a directory"},
      {".Trash/$uid someone else's",
       [](auto& top, auto&, auto& uid_name) {
         MakeDirectory(top / ".Trash", 01777);
         MakeDirectory(top / ".Trash" / uid_name, 0700);
         // Root may give a folder away; another uid stands for someone else.
         ASSERT_EQ(::chown((top / ".Trash" / uid_name).c_str(), ::getuid() + 1, ::getgid()), 0);
       },
       ".Trash-" + user, ".Trash/" + user + ": it is not yours"},
      {".Trash/$uid a link to a directory",
       [](auto& top, auto& elsewhere, auto& uid_name) {
         MakeDirectory(top / ".Trash", 01777);
         fs::create_directory_symlink(elsewhere, top / ".Trash" / uid_name);
       },
       ".Trash-" + user, ".Trash/" + user + ": it is a symbolic link"},
      {".Trash-$uid a link to a directory",
       [](auto& top, auto& elsewhere, auto& uid_name) {
         // With no .Trash there is nothing to report as passed over, and the fallback is a link,
         // so no trash is left to use.
         fs::create_directory_symlink(elsewhere, top / (".Trash-" + uid_name));
       },
       ""},
      {".Trash-$uid a regular file, .Trash not sticky",
       [](auto& top, auto&, auto& uid_name) {
         MakeDirectory(top / ".Trash", 0777);
         std::ofstream(top / (".Trash-" + uid_name));
       },
       "", ".Trash: it has no sticky bit"},
  };
  for (const TopdirCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir top;
    TempDir outside;
    const fs::path elsewhere = outside / "elsewhere";
    fs::create_directory(elsewhere);
    c.prepare(top.path(), elsewhere, user);

    const TrashOpening opening = OpenTopdirTrash(top.path(), uid);
    if (c.chosen.empty()) {
      EXPECT_FALSE(opening.trash);
      EXPECT_TRUE(opening.why.starts_with("no trash on its file system")) << opening.why;
    } else {
      ASSERT_TRUE(opening.trash) << opening.why;
      EXPECT_EQ(opening.trash->path, top / c.chosen);
      // The empty name stands for the trash folder itself, so it and both halves must have mode
      // 0700.
      for (const char* made : {"", "files", "info"}) {
        EXPECT_EQ(ModeOf(top / c.chosen / made), 0700u) << "folder " << made;
      }
      // A refused .Trash must not gain a folder for the user. The cases passed over for
      // .Trash/$uid are left out, because there the preparation itself put something at that path.
      if (c.chosen.starts_with(".Trash-") && !c.passed_over.starts_with(".Trash/")) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(top / ".Trash" / user)))
            << "a folder made in a .Trash that is not to be used";
      }
    }
    EXPECT_EQ(opening.passed_over, c.passed_over.empty() ? ""
                                                         : "did not use the trash folder " +
                                                               (top / c.passed_over).string());
    EXPECT_TRUE(IsEmptyDirectory(elsewhere)) << "written through a link";
  }
}

TEST(OpenTopdirTrash, RefusesATrashFolderThatIsNotTheUsers) {
  // The folders this process makes are its own, so another uid stands for someone else's.
  const uid_t someone = ::getuid() + 1;
  const std::string own_name = ".Trash-" + std::to_string(someone);
  TempDir top;
  top.dir(own_name);
  // The shared trash is made sticky and holds a folder for that uid, so ownership alone can rule
  // out either candidate.
  MakeDirectory(top / ".Trash", 01777);
  top.dir(".Trash/" + std::to_string(someone));

  const TrashOpening opening = OpenTopdirTrash(top.path(), someone);
  EXPECT_FALSE(opening.trash);
  EXPECT_NE(opening.why.find("is not yours"), std::string::npos) << opening.why;
  EXPECT_TRUE(IsEmptyDirectory(top / own_name));
  EXPECT_TRUE(IsEmptyDirectory(top / ".Trash" / std::to_string(someone)));
}

TEST(OpenTopdirTrash, HalvesPlantedAsLinksAreNotFollowed) {
  const std::string own_name = ".Trash-" + std::to_string(::getuid());
  for (const char* planted : {"files", "info"}) {
    SCOPED_TRACE(planted);
    TempDir top;
    TempDir elsewhere;
    // The user's own trash folder is real and only one half inside it is a link, so the refusal
    // has to come from checking files and info themselves.
    top.dir(own_name);
    fs::create_directory_symlink(elsewhere.path(), top / own_name / planted);

    const TrashOpening opening = OpenTopdirTrash(top.path(), ::getuid());
    EXPECT_FALSE(opening.trash);
    EXPECT_NE(opening.why.find("is a symbolic link"), std::string::npos) << opening.why;
    EXPECT_TRUE(elsewhere.names().empty());
  }
}

TEST(DeviceOfNearestExisting, IsThatOfTheNearestAncestorThatExists) {
  TempDir scratch;
  struct stat status {};
  ASSERT_EQ(::stat(scratch.path().c_str(), &status), 0);
  // None of not, yet and Trash exists, so the search has to climb three levels to the scratch
  // directory.
  EXPECT_EQ(DeviceOfNearestExisting(scratch / "not/yet/Trash"), status.st_dev);
  // A regular file in the way still tells the file system the path would be on.
  scratch.file("plain");
  EXPECT_EQ(DeviceOfNearestExisting(scratch / "plain/Trash"), status.st_dev);
}

TEST(TopDirectoryOf, IsTheHighestAncestorOnTheSameDevice) {
  TempDir scratch;
  const fs::path deep = scratch.dir("a/b");
  struct stat here {};
  ASSERT_EQ(::stat(deep.c_str(), &here), 0);
  // Adding 1 gives a device number the directory is not on, for which there must be no answer.
  EXPECT_FALSE(TopDirectoryOf(deep, here.st_dev + 1)) << "a directory not on that device";

  const std::optional<fs::path> top = TopDirectoryOf(deep, here.st_dev);
  ASSERT_TRUE(top);
  EXPECT_TRUE(deep.string().starts_with(top->string())) << *top;
  struct stat above {};
  ASSERT_EQ(::stat(top->parent_path().c_str(), &above), 0);
  // The parent of the top directory must be on another device. The root is its own parent and so
  // has the same device, which is why it is accepted separately.
  EXPECT_TRUE(*top == "/" || above.st_dev != here.st_dev) << *top;
}

TEST(TopDirectoryOf, IsTheMountPointOfASecondFileSystem) {
  const ScratchOnOtherFileSystem scratch;
  if (scratch.path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path deep = scratch.path() / "a/b";
  fs::create_directories(deep);
  struct stat status {};
  ASSERT_EQ(::stat(deep.c_str(), &status), 0);
  // From /dev/shm/mkab12cd/a/b the climb passes a and the scratch directory and stops at /dev/shm,
  // because /dev above it is on another device.
  EXPECT_EQ(TopDirectoryOf(deep, status.st_dev), fs::path("/dev/shm"));
}

}  // namespace
}  // namespace mopkit::trash
