#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_pattern.h"

namespace mopkit::dos {
namespace {

TEST(ShortNames, WhatDosTakesAsItself) {
  struct Case {
    const char* name;
    bool valid;
  };
  for (const Case& c : {
           Case{"README.TXT", true},
           Case{"A", true},
           Case{"ABCDEFGH.ABC", true},
           Case{"FOO~1.TXT", true},
           Case{"$#&'()-@.^_`", true},
           Case{"{}!~.X", true},
           Case{"ABCDEFGHI.TXT", false},
           Case{"A.TEXT", false},
           Case{"A.B.C", false},
           Case{"FOO.", false},
           Case{".PROFILE", false},
           Case{"TWO WORDS", false},
           Case{"A\\B", false},
           Case{"lower.txt", false},
           Case{"CAF\xC3\x89", false},
           Case{".", false},
           Case{"", false},
       }) {
    EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
  }
}

TEST(ShortNames, AliasesKeepWhatTheyCanOfTheHostName) {
  struct Case {
    const char* host;
    int number;
    const char* alias;
  };
  for (const Case& c : {
           Case{"longfilename.txt", 1, "LONGFI~1.TXT"},
           Case{"longfilename.txt", 12, "LONGF~12.TXT"},
           Case{"archive.tar.gz", 1, "ARCHIV~1.GZ"},
           Case{".bashrc", 1, "BASHRC~1"},
           Case{"two words.html", 3, "TWOWOR~3.HT~"},
           Case{"back\\slash", 1, "BACK_S~1"},
           Case{"caf\xC3\xA9.txt", 1, "CAF_~1.TXT"},
           Case{"\xE6\x97\xA5\xE6\x9C\xAC", 2, "_~2"},
           Case{"...", 1, "_~1"},
           Case{"Mail.Qwk", 1, "MAIL~1.QWK"},
       }) {
    EXPECT_EQ(MakeAlias(c.host, c.number), c.alias) << c.host;
  }
}

TEST(ShortNames, AnExtensionIsKeptOnlyWhereDosShowsItExactly) {
  struct Case {
    const char* host;
    const char* dos;
  };
  for (const Case& c : {
           Case{"reply.rep", "REPLY.REP"},
           Case{"quarterly.report", "QUARTE~1.RE~"},
           Case{"notes.repo", "NOTES~1.RE~"},
           Case{"archive.qwkz", "ARCHIV~1.QW~"},
           Case{"x.qwk2", "X~1.QW~"},
           Case{"a.qwk.bak", "AQWK~1.BAK"},
           Case{"longname123.qwk", "LONGNA~1.QWK"},
           Case{"Mixed.Qwk", "MIXED.QWK"},
           Case{"foo.qwk ", "FOO~1.QWK"},
           Case{"foo.qwk   ", "FOO~1.QWK"},
           Case{"a.q k", "A~1.QK~"},
           Case{"a.q+k", "A~1.Q_~"},
           Case{"caf.\xC3\xA9", "CAF~1._~"},
           Case{".qwk", "QWK~1"},
           Case{"trailing.", "TRAILI~1"},
           Case{"blank. ", "BLANK~1"},
       }) {
    DirectoryNames names;
    const std::string dos(names.name(std::vector<std::string>{c.host}).front()->dos);
    EXPECT_EQ(dos, c.dos) << '"' << c.host << '"';
    EXPECT_TRUE(IsValidShortName(dos)) << dos;
    // Entries are named lazily by extension: it must be the one the name gets.
    const auto dot = dos.find('.');
    EXPECT_EQ(DosExtensionOf(c.host), dot == std::string::npos ? "" : dos.substr(dot + 1))
        << '"' << c.host << '"';
  }
}

std::vector<std::string> DosNames(DirectoryNames& names, const std::vector<std::string>& hosts) {
  std::vector<std::string> dos;
  for (const auto* entry : names.name(hosts)) dos.emplace_back(entry->dos);
  return dos;
}

TEST(DirectoryNames, PlainNamesFirstThenAliasesInHostNameOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> hosts;
    std::vector<std::string> dos;
  };
  for (const Case& c : {
           Case{"valid names upper-cased", {"mail.qwk", "REPLY.REP"}, {"MAIL.QWK", "REPLY.REP"}},
           Case{"the upper-case twin keeps the plain name",
                {"readme.txt", "README.TXT", "ReadMe.txt"},
                {"README~2.TXT", "README.TXT", "README~1.TXT"}},
           Case{"without an upper-case twin the first in byte order keeps it",
                {"readme.txt", "ReadMe.txt"},
                {"README~1.TXT", "README.TXT"}},
           Case{"an alias steps over a real name that looks like one",
                {"longfilename.txt", "LONGFI~1.TXT"},
                {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
           Case{"a packet beside its upper-case twin",
                {"mybbs.qwk", "MYBBS.QWK"},
                {"MYBBS~1.QWK", "MYBBS.QWK"}},
           Case{"case twins of an extension too long for DOS",
                {"archive.qwkz", "archive.QWKZ", "archive.qwk"},
                {"ARCHIV~2.QW~", "ARCHIV~1.QW~", "ARCHIVE.QWK"}},
           Case{"aliases numbered by host name, not listing order",
                {"longfile-b.txt", "longfile-a.txt"},
                {"LONGFI~2.TXT", "LONGFI~1.TXT"}},
       }) {
    DirectoryNames names;
    EXPECT_EQ(DosNames(names, c.hosts), c.dos) << c.what;
    std::vector<std::string> reversed(c.hosts.rbegin(), c.hosts.rend());
    std::vector<std::string> again(c.dos.rbegin(), c.dos.rend());
    EXPECT_EQ(DosNames(names, reversed), again) << c.what << ": names changed on a second look";
  }
}

TEST(DirectoryNames, AnAliasStaysWithItsEntryWhenOthersComeAndGo) {
  DirectoryNames names;
  EXPECT_EQ(DosNames(names, {"longfile-b.txt"}), std::vector<std::string>{"LONGFI~1.TXT"});
  // A name that sorts first arrives later: it must not take the alias over.
  EXPECT_EQ(DosNames(names, {"longfile-a.txt", "longfile-b.txt"}),
            (std::vector<std::string>{"LONGFI~2.TXT", "LONGFI~1.TXT"}));
  // The plain name arriving after an alias took its shape is aliased itself.
  EXPECT_EQ(DosNames(names, {"LONGFI~1.TXT"}), std::vector<std::string>{"LONGFI~3.TXT"});
  ASSERT_NE(names.find_dos("LONGFI~1.TXT"), nullptr);
  EXPECT_EQ(names.find_dos("LONGFI~1.TXT")->host, "longfile-b.txt");
  EXPECT_EQ(names.find_dos("longfi~1.txt"), nullptr) << "lookups are by the upper-case DOS name";
}

TEST(DirectoryNames, ManyAliasesOfOneStemAreAllDistinct) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 2000; ++i) hosts.push_back("message-" + std::to_string(i) + ".txt");
  DirectoryNames names;
  std::vector<std::string> dos = DosNames(names, hosts);
  EXPECT_TRUE(std::all_of(dos.begin(), dos.end(), IsValidShortName));
  std::sort(dos.begin(), dos.end());
  EXPECT_EQ(std::adjacent_find(dos.begin(), dos.end()), dos.end());
}

// The plain rule the fast naming must agree with: each alias is the first
// number whose alias no entry holds, in host-name order within each batch.
std::vector<std::string> FirstFreeAliases(const std::vector<std::vector<std::string>>& batches) {
  std::set<std::string> taken;
  std::map<std::string, std::string> given;
  for (auto batch : batches) {
    std::sort(batch.begin(), batch.end());
    for (const std::string& host : batch) {
      if (given.contains(host)) continue;
      int number = 1;
      while (taken.contains(MakeAlias(host, number))) ++number;
      given[host] = MakeAlias(host, number);
      taken.insert(given[host]);
    }
  }
  std::vector<std::string> dos;
  for (const auto& batch : batches) {
    for (const std::string& host : batch) dos.push_back(given[host]);
  }
  return dos;
}

TEST(DirectoryNames, StemsThatMeetAtShorterPrefixesStepOverEachOthersNumbers) {
  // "messagea" and "messageb" share every alias; "messab" and "mess" meet
  // them only once the number is long enough to cut the prefix short.
  std::vector<std::vector<std::string>> batches(2);
  for (int i = 0; i < 600; ++i) {
    for (const char* family : {"messagea-", "messab-", "messageb-", "mess-"}) {
      batches[i % 3 == 0 ? 1 : 0].push_back(family + std::to_string(i) + "-long.txt");
    }
  }
  std::reverse(batches[0].begin(), batches[0].end());
  DirectoryNames names;
  std::vector<std::string> dos;
  for (const auto& batch : batches) {
    for (std::string& name : DosNames(names, batch)) dos.push_back(std::move(name));
  }
  const std::vector<std::string> expected = FirstFreeAliases(batches);
  ASSERT_EQ(dos.size(), expected.size());
  std::vector<std::string> all;
  for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const bool first_a = a < batches[0].size(), first_b = b < batches[0].size();
    return first_a != first_b ? first_a : all[a] < all[b];
  });
  for (const size_t i : order) {
    ASSERT_EQ(dos[i], expected[i]) << all[i];
  }
}

TEST(DirectoryNames, ANameThatDosMakesTakesOverFromAVanishedEntry) {
  DirectoryNames names;
  DosNames(names, {"newdir"});
  names.bind("NEWDIR", "NEWDIR");
  EXPECT_EQ(names.find_dos("NEWDIR")->host, "NEWDIR");
  // The old host name, should it come back, is a new entry and gets an alias.
  EXPECT_EQ(DosNames(names, {"newdir"}), std::vector<std::string>{"NEWDIR~1"});
}

TEST(SearchPatterns, MatchOnTheEightThreeName) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  for (const Case& c : {
           Case{"*.QWK", "MAIL.QWK", true},
           Case{"*.QWK", "MAIL.REP", false},
           Case{"*.QWK", "QWK", false},
           Case{"*.*", "NOEXT", true},
           Case{"*.*", "..", true},
           Case{"*", "NOEXT", true},
           Case{"*", "FOO.TXT", false},
           Case{"A?.B", "A.B", true},
           Case{"A?.B", "AB.B", true},
           Case{"A?.B", "ABC.B", false},
           Case{"?A", "A", false},
           Case{"A*B.TXT", "AXYZ.TXT", true},
           Case{"MAIL.QWK", "MAIL.QWK", true},
           Case{"MAIL.QWK", "MAIL.QW", false},
           Case{"FOO.", "FOO", true},
           Case{".", ".", true},
           Case{".", "..", false},
           Case{"*.Q?K", "X.QWK", true},
       }) {
    const auto pattern = CompilePattern(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(Matches(*pattern, PadName(c.name)), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(SearchPatterns, TextsThatAreNoPatternMatchNothing) {
  // A part longer than DOS keeps is refused rather than cut: cut, it would
  // name another file.
  for (const char* text :
       {"LONGFILENAME.TXT", "A.TEXT", "A.B.C", ".QWK", "", "TWO WORDS", "lower.txt"}) {
    EXPECT_FALSE(CompilePattern(text)) << text;
  }
}

}  // namespace
}  // namespace mopkit::dos
