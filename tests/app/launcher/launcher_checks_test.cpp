/*
 * Checks the launcher's refusals at start: a printer file that cannot be opened, a current
 * directory that cannot be named, a working directory that cannot be entered. Each check returns a
 * result that WhyNot turns into text, empty on success and the message otherwise, so both outcomes
 * are compared as strings. The directory tests change the working directory, which belongs to the
 * whole process, so a guard object or an explicit call puts it back before the temporary directory
 * goes.
 */
#include "app/launcher/launcher_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/why_not.h"

namespace mopkit {
namespace {

using test_support::TempDir;
using test_support::WhyNot;

TEST(LauncherChecks, APrinterFileIsOpenedForAppendingOrRefused) {
  TempDir dir;
  const std::filesystem::path kept = dir.path() / "kept.txt";
  std::ofstream(kept) << "printed before\n";
  const std::filesystem::path made = dir.path() / "made.txt";
  EXPECT_EQ(WhyNot(OpenPrinterFile(kept)), "");
  EXPECT_EQ(WhyNot(OpenPrinterFile(made)), "");
  EXPECT_TRUE(std::filesystem::exists(made)) << "created, as the printer would";
  std::ifstream reread(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reread), {}), "printed before\n");

  struct Case {
    const char* name;
    std::filesystem::path file;
    std::string shown;  // as the message names it
  };
  // Control bytes are shown in the shell's $'...' form and the rest in plain quotes: ESC becomes
  // $'\E', then ']0;PWNED' follows, then BEL becomes $'\a'.
  const Case refused[] = {
      {"in a directory that does not exist", dir.path() / "no" / "such" / "file",
       (dir.path() / "no" / "such" / "file").string()},
      {"a directory", dir.path(), dir.path().string()},
      {"a name with control bytes", "/no/\x1b]0;PWNED\a", "'/no/'$'\\E'']0;PWNED'$'\\a'"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string error = WhyNot(OpenPrinterFile(c.file));
    EXPECT_TRUE(error.starts_with("cannot print to " + c.shown + ": ")) << error;
    EXPECT_EQ(error.find_first_of("\n\x1b\a"), std::string::npos) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

// Runs the body with the working directory moved, and moves it back.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Goes back to the directory saved at construction, even when the body has moved again, as
  // EnterDirectory does.
  ~InDirectory() { std::filesystem::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

TEST(LauncherChecks, AStartDirectoryThatWasRemovedIsRefused) {
  TempDir dir;
  const std::filesystem::path here = dir.dir("here");
  const std::filesystem::path gone = dir.dir("gone");
  std::filesystem::path start;
  {
    InDirectory in(here);
    EXPECT_EQ(WhyNot(StartDirectory(start)), "");
    EXPECT_EQ(start, std::filesystem::canonical(here));
  }
  // The directory is entered first and removed second, since a removed one could not be entered.
  // The guard is declared after dir, so it moves away before dir is destroyed.
  InDirectory in(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(WhyNot(StartDirectory(start)), "the current directory no longer exists");
}

// A chain of directories below `top` whose path is longer than PATH_MAX,
// made and removed through descriptors, since no path reaches its bottom.
class DeepDirectory {
 public:
  // Each level adds 201 bytes, a slash and 200 letters. With a 20-byte top and a PATH_MAX of 4096,
  // 20 levels give 4040 and the 21st gives 4241, which ends the loop.
  explicit DeepDirectory(const std::filesystem::path& top) {
    int parent = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t length = top.native().size();
    while (parent >= 0 && length < PATH_MAX) {
      levels_.push_back(parent);
      if (mkdirat(parent, kName.c_str(), 0700) != 0) break;
      parent = openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      length += 1 + kName.size();
    }
    if (parent >= 0 && length >= PATH_MAX) levels_.push_back(parent);
  }
  ~DeepDirectory() {
    // Goes from the bottom up, because a directory must be empty to be removed. Index 0 is left
    // out: the top belongs to the caller and is only closed.
    for (size_t i = levels_.size(); i-- > 1;) {
      close(levels_[i]);
      unlinkat(levels_[i - 1], kName.c_str(), AT_REMOVEDIR);
    }
    if (!levels_.empty()) close(levels_[0]);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // The bottom's descriptor, or -1 when the chain could not be made.
  int bottom() const { return levels_.size() > 1 ? levels_.back() : -1; }

 private:
  inline static const std::string kName = std::string(200, 'd');
  std::vector<int> levels_;  // the top's descriptor first
};

TEST(LauncherChecks, AStartDirectoryDeeperThanPathMaxIsRefused) {
  TempDir dir;
  const DeepDirectory deep(dir.path());
  ASSERT_GE(deep.bottom(), 0);
  // Read before fchdir, while the current directory still has a path short enough to be returned.
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(fchdir(deep.bottom()), 0);
  std::filesystem::path start;
  const std::string why = WhyNot(StartDirectory(start));
  std::filesystem::current_path(before);
  // PATH_MAX counts the closing null byte, so a limit of 4096 leaves 4095 for the path.
  EXPECT_EQ(why, "the current directory's path is longer than the system's limit of " +
                     std::to_string(PATH_MAX - 1) + " bytes");
}

TEST(LauncherChecks, TheDirectoryToWorkInIsEnteredOrRefused) {
  TempDir dir;
  const std::filesystem::path mail = dir.dir("mail");
  {
    InDirectory in(dir.path());
    EXPECT_EQ(WhyNot(EnterDirectory("mail")), "");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(mail));
  }
  struct Case {
    const char* name;
    std::filesystem::path directory;
    std::string shown;  // as the message names it
  };
  // Neighbouring control bytes share one $'...' piece: BEL and ESC become $'\a\E'.
  const Case refused[] = {
      {"that does not exist", dir.path() / "no" / "such", (dir.path() / "no" / "such").string()},
      {"a file", dir.file("file.txt"), (dir.path() / "file.txt").string()},
      {"a name with control bytes", "no\x1b]0;PWNED\a\x1b[2J",
       "'no'$'\\E'']0;PWNED'$'\\a\\E''[2J'"},
  };
  InDirectory in(mail);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string error = WhyNot(EnterDirectory(c.directory));
    EXPECT_TRUE(error.starts_with("cannot work in " + c.shown + ": ")) << error;
    EXPECT_EQ(error.find_first_of("\x1b\a"), std::string::npos) << error;
    // A refusal leaves the working directory alone, which also gives the next case the same start.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(mail));
  }
}

}  // namespace
}  // namespace mopkit
