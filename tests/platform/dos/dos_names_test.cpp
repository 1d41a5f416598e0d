/*
 * Runs tables of names through the naming functions and compares the results, without touching a
 * file system. The tables build on one another: what DOS accepts, how a host name that doesn't fit
 * is given an alias, when none is needed, and which of two case twins goes without.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace mopkit::dos {
namespace {

// The base holds one to eight characters and the extension, if there is a dot, one to three.
// Nothing is converted first, so lower case, spaces and non-ASCII bytes fail as they stand.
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
  // The base gives way to the tail within eight characters: ~1 leaves LONGFI, ~12 leaves LONGF.
  // Spaces vanish, a run of non-ASCII bytes becomes one underscore, and an extension that was cut
  // ends in ~, as html gives HT~.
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

TEST(ShortNames, AHostNameValidOnceUpperCasedIsItsOwnDosName) {
  struct Case {
    const char* host;
    const char* plain;  // nullptr: it needs an alias
  };
  for (const Case& c : {
           Case{"mail.qwk", "MAIL.QWK"},
           Case{"Mail.Qwk", "MAIL.QWK"},
           Case{"MAIL.QWK", "MAIL.QWK"},
           Case{"home", "HOME"},
           Case{"2024", "2024"},
           Case{"foo~1", "FOO~1"},
           Case{"abcdefgh.ijk", "ABCDEFGH.IJK"},
           Case{"abcdefghi", nullptr},
           Case{"abcdefgh.ijkl", nullptr},
           Case{"two words", nullptr},
           Case{".profile", nullptr},
           Case{"a.b.c", nullptr},
           Case{"caf\xC3\xA9", nullptr},
           Case{"mail.qwk ", nullptr},
       }) {
    // An empty result tells the caller to make an alias; even one trailing space is enough for
    // that.
    const auto plain = PlainNameOf(c.host);
    if (c.plain == nullptr) {
      EXPECT_FALSE(plain) << '"' << c.host << '"';
    } else {
      EXPECT_EQ(plain, std::optional<std::string>(c.plain)) << '"' << c.host << '"';
    }
  }
}

TEST(ShortNames, OfCaseTwinsTheUpperCaseOneElseTheFirstInByteOrderKeepsTheName) {
  struct Case {
    const char* candidate;
    const char* other;
    bool keeps;
  };
  // R is 0x52 and r is 0x72, so ReadMe.txt sorts before readme.txt. The swapped rows check that
  // exactly one of a pair wins, whichever is asked about.
  for (const Case& c : {
           Case{"README.TXT", "readme.txt", true},
           Case{"readme.txt", "README.TXT", false},
           Case{"ReadMe.txt", "readme.txt", true},
           Case{"readme.txt", "ReadMe.txt", false},
           Case{"README.TXT", "ReadMe.TXT", true},
       }) {
    EXPECT_EQ(KeepsPlainName(c.candidate, c.other, "README.TXT"), c.keeps)
        << c.candidate << " against " << c.other;
  }
}

TEST(ShortNames, ExtensionsAndPaddedForms) {
  struct Case {
    const char* host;
    const char* extension;
  };
  // The ~ marks a lost character, here a fourth letter or an inner space, so that QW~ can't pass
  // for QWK. Trailing spaces don't count as lost.
  for (const Case& c : {
           Case{"mail.qwk", "QWK"},
           Case{"noext", ""},
           Case{"archive.tar.gz", "GZ"},
           Case{"archive.qwkz", "QW~"},
           Case{"foo.qwk  ", "QWK"},
           Case{".qwk", ""},
           Case{"a.q k", "QK~"},
       }) {
    EXPECT_EQ(DosExtensionOf(c.host), c.extension) << '"' << c.host << '"';
  }
  // Eleven characters without the dot, eight for the base and three for the extension. The name ..
  // is an exception: its dots stay in the base.
  const auto padded = [](std::string_view name) {
    const PaddedName p = PadName(name);
    return std::string(p.begin(), p.end());
  };
  EXPECT_EQ(padded("FOO.TXT"), "FOO     TXT");
  EXPECT_EQ(padded("ABCDEFGH.ABC"), "ABCDEFGHABC");
  EXPECT_EQ(padded("NOEXT"), "NOEXT      ");
  EXPECT_EQ(padded(".."), "..         ");
}

}  // namespace
}  // namespace mopkit::dos
