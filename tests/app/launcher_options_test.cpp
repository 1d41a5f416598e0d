#include "app/launcher_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mopkit {
namespace {

TEST(LauncherOptions, TakesItsOwnOptionsAndPassesEveryOtherWordToTheTail) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool mono;
    bool help;
    bool version;
    std::optional<std::filesystem::path> lpt1;
    std::string tail;
  };
  const Case cases[] = {
      {"nothing", {}, false, false, false, {}, ""},
      {"the kind alone", {"QWK"}, false, false, false, {}, " QWK"},
      {"words joined by one blank",
       {"rep", "extra", "words"},
       false,
       false,
       false,
       {},
       " rep extra words"},
      {"mono before the kind", {"--mono", "QWK"}, true, false, false, {}, " QWK"},
      {"mono after the kind", {"REP", "--mono"}, true, false, false, {}, " REP"},
      {"help", {"--help"}, false, true, false, {}, ""},
      {"version", {"--version"}, false, false, true, {}, ""},
      {"printer as two words",
       {"--lpt1", "out.txt", "QWK"},
       false,
       false,
       false,
       "out.txt",
       " QWK"},
      {"printer with an equals sign", {"--lpt1=/tmp/p.txt"}, false, false, false, "/tmp/p.txt", ""},
      {"printer named like an option", {"--lpt1", "--mono"}, false, false, false, "--mono", ""},
      {"unknown option is the program's",
       {"--colour", "QWK"},
       false,
       false,
       false,
       {},
       " --colour QWK"},
      {"double dash ends the options",
       {"--", "--mono", "--help"},
       false,
       false,
       false,
       {},
       " --mono --help"},
      {"a word that is empty", {"", "QWK"}, false, false, false, {}, "  QWK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOptions options = ParseLauncherOptions(c.words);
    EXPECT_EQ(options.mono, c.mono);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.lpt1, c.lpt1);
    EXPECT_EQ(options.command_tail, c.tail);
    EXPECT_EQ(options.error, "");
  }
}

TEST(LauncherOptions, PrinterWithoutAFileIsAnError) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--lpt1"}, {"QWK", "--lpt1"}, {"--lpt1="}, {"--lpt1", ""}};
  for (const auto& words : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    const LauncherOptions options = ParseLauncherOptions(words);
    EXPECT_NE(options.error, "");
    EXPECT_FALSE(options.lpt1.has_value());
  }
}

TEST(LauncherOptions, TailIsInCodePage437) {
  // Host words are UTF-8; the DOS program reads code page 437 bytes.
  const std::vector<std::string_view> words = {
      "Fr\xC3\xA9"
      "d",
      "\xE2\x82\xAC", "\xFF"};
  EXPECT_EQ(ParseLauncherOptions(words).command_tail,
            " Fr\x82"
            "d ? ?");
}

TEST(LauncherOptions, UsageNamesEveryOption) {
  const std::string usage = LauncherUsage();
  for (const char* option : {"--mono", "--lpt1 FILE", "--help", "--version", "QWK|REP"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(usage.ends_with('\n'));
}

}  // namespace
}  // namespace mopkit
