#include "platform/dos/directory_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_directory.h"

namespace mopkit::dos {
namespace {

TEST(DirectoryNames, AnExtensionIsKeptOnlyWhereDosShowsItExactly) {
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
    const std::string dos(names.name(std::vector<std::string>{c.host}).front()->dos());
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
  for (const auto* entry : names.name(hosts)) dos.emplace_back(entry->dos());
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
  EXPECT_EQ(names.find_dos("LONGFI~1.TXT")->host(), "longfile-b.txt");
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
  EXPECT_EQ(names.find_dos("NEWDIR")->host(), "NEWDIR");
  // The old host name, should it come back, is a new entry and gets an alias.
  EXPECT_EQ(DosNames(names, {"newdir"}), std::vector<std::string>{"NEWDIR~1"});
}

TEST(DirectoryNames, EveryNameStaysFoundWhileEntriesAreTakenOver) {
  // Enough entries that both indexes grow several times and hold long
  // clusters, through which removals must keep every other entry findable.
  std::vector<std::string> hosts;
  for (int i = 0; i < 3000; ++i) {
    hosts.push_back(i % 2 == 0 ? "f" + std::to_string(i) + ".txt"
                               : "long-name-" + std::to_string(i) + ".txt");
  }
  DirectoryNames names;
  const auto first = names.name(hosts);
  std::map<std::string, std::string> dos_of;  // host -> DOS name, as it must be
  for (size_t i = 0; i < hosts.size(); ++i) dos_of[hosts[i]] = std::string(first[i]->dos());
  const std::string first_host(first.front()->host()), first_dos(first.front()->dos());

  // DOS makes entries of its own: some take the name of an entry that went,
  // some rename a host entry that had an alias, some are new.
  std::set<std::string> gone;
  for (int i = 0; i < 3000; i += 3) {
    std::array<char, 16> made{};
    std::snprintf(made.data(), made.size(), "D%07d.TXT", i);
    const std::string host = i % 2 == 0 ? made.data() : hosts[static_cast<size_t>(i)];
    const std::string dos = i % 9 == 0 ? dos_of[hosts[static_cast<size_t>(i + 1)]] : made.data();
    for (auto held = dos_of.begin(); held != dos_of.end(); ++held) {
      if (held->second == dos && held->first != host) {
        gone.insert(held->first);
        dos_of.erase(held);
        break;
      }
    }
    names.bind(host, dos);
    dos_of[host] = dos;
  }
  for (const auto& [host, dos] : dos_of) {
    const auto* by_dos = names.find_dos(dos);
    ASSERT_NE(by_dos, nullptr) << dos;
    EXPECT_EQ(by_dos->host(), host) << dos;
    const auto* by_host = names.find_host(host);
    ASSERT_NE(by_host, nullptr) << host;
    EXPECT_EQ(by_host->dos(), dos) << host;
  }
  for (const auto& host : gone) EXPECT_EQ(names.find_host(host), nullptr) << host;
  EXPECT_EQ(names.size(), dos_of.size());
  // Entries handed out before stay where they were, names and all.
  EXPECT_EQ(first.front()->host(), first_host);
  EXPECT_EQ(first.front()->dos(), first_dos);
}

TEST(DirectoryNames, AnAliasGivenUpIsFreeForTheNextStemThatMeetsIt) {
  // "messagea" and "messab" count apart, but meet from two digits on, where
  // both keep only "MESSA" (and "MESS" from three): the numbers one took the
  // other steps over, except one given up since.
  struct Case {
    int first_count;           // aliases the first stem takes
    std::string given_up;      // its last one, renamed away
    size_t second_index;       // the second stem's alias that meets it
    std::string second_alias;  // what that one must be
    std::string next_alias;    // and the one after it
  };
  const Case cases[] = {
      // 10 and 11 are taken, 12 was given up.
      {12, "MESSA~12.TXT", 9, "MESSA~12.TXT", "MESSA~13.TXT"},
      // 10 to 99 are taken, 100 (the first of three digits) was given up.
      {100, "MESS~100.TXT", 9, "MESS~100.TXT", "MESS~101.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given_up);
    DirectoryNames names;
    std::vector<std::string> first, second;
    for (int i = 0; i < c.first_count; ++i) {
      first.push_back("messagea-" + std::to_string(1000 + i) + ".txt");
    }
    for (int i = 0; i < 12; ++i) second.push_back("messab-" + std::to_string(1000 + i) + ".txt");
    names.name(first);
    ASSERT_EQ(names.find_host(first.back())->dos(), c.given_up);
    names.bind(first.back(), "RENAMED.TXT");
    const auto given = names.name(second);
    EXPECT_EQ(given[8]->dos(), "MESSAB~9.TXT") << "one digit keeps the stem's own six";
    EXPECT_EQ(given[c.second_index]->dos(), c.second_alias);
    EXPECT_EQ(given[c.second_index + 1]->dos(), c.next_alias);
  }
}

// A listing's names are kept where they lie once the table takes its bytes
// over: they outlive the listing, plain names, twins, aliases and entries
// already known alike, and a listing that names nothing new is not kept.
TEST(DirectoryNames, NamesTakenOverFromAListingOutliveIt) {
  const std::vector<std::string> hosts = {"A.QWK", "b.qwk", "B.QWK", "long name.qwk", "C.QWK"};
  DirectoryNames names;
  std::vector<std::string> expected;
  {
    HostNames listing;
    for (const std::string& host : hosts) ASSERT_TRUE(listing.add(host));
    for (const auto* entry : names.name(std::move(listing))) expected.emplace_back(entry->dos());
  }
  {
    // The same names again, backwards so that a block freed and taken again
    // would hold other bytes where the first listing's names lay, and one
    // more: only the new one is named.
    HostNames again;
    for (auto host = hosts.rbegin(); host != hosts.rend(); ++host) ASSERT_TRUE(again.add(*host));
    ASSERT_TRUE(again.add("D.QWK"));
    const auto entries = names.name(std::move(again));
    ASSERT_EQ(entries.size(), hosts.size() + 1);
    EXPECT_EQ(entries.back()->host(), "D.QWK");
  }
  EXPECT_EQ(expected,
            (std::vector<std::string>{"A.QWK", "B~1.QWK", "B.QWK", "LONGNA~1.QWK", "C.QWK"}));
  for (size_t i = 0; i < hosts.size(); ++i) {
    const auto* entry = names.find_host(hosts[i]);
    ASSERT_NE(entry, nullptr) << hosts[i];
    EXPECT_EQ(entry->host(), hosts[i]);
    EXPECT_EQ(entry->dos(), expected[i]);
  }
  EXPECT_EQ(names.find_host("D.QWK")->dos(), "D.QWK");
}

// What a listing saw is kept per entry apart from the entries: an entry
// never listed has none, one given up is gone, and the room it leaves is
// taken by the next entry listed without touching the others'.
TEST(DirectoryNames, EachEntryKeepsOnlyItsOwnListing) {
  DirectoryNames names;
  const auto entries = names.name(std::vector<std::string>{"A.QWK", "B.QWK", "C.QWK"});
  const auto identity = [](ino_t inode) { return EntryIdentity{.inode = inode, .size = 10}; };
  EXPECT_EQ(names.listing(*entries[0]), nullptr);
  names.list(*entries[0], {.identity = identity(1)});
  names.list(*entries[1], {.identity = identity(2)});
  names.list(*entries[1], {.identity = identity(3)});  // listed again: the same room
  names.unlist(*entries[0]);
  names.list(*entries[2], {.identity = identity(4)});
  EXPECT_EQ(names.listing(*entries[0]), nullptr);
  ASSERT_NE(names.listing(*entries[1]), nullptr);
  EXPECT_EQ(names.listing(*entries[1])->identity, identity(3));
  ASSERT_NE(names.listing(*entries[2]), nullptr);
  EXPECT_EQ(names.listing(*entries[2])->identity, identity(4));
  names.unlist(*entries[0]);  // once more: nothing to give up
  names.list(*entries[0], {.identity = identity(5)});
  EXPECT_EQ(names.listing(*entries[0])->identity, identity(5));
  EXPECT_EQ(names.listing(*entries[2])->identity, identity(4));
}

}  // namespace
}  // namespace mopkit::dos
