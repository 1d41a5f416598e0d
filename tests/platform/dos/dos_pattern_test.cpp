/*
 * Compiles search patterns and matches them against padded eleven-character names, then checks
 * that malformed patterns don't compile at all.
 */
#include "platform/dos/dos_pattern.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_names.h"

namespace mopkit::dos {
namespace {

TEST(SearchPatterns, MatchOnTheEightThreeName) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Matching goes position by position over the padding too. A ? accepts a padding space, so A?.B
  // finds A.B, but ?A needs an A in second place. A * fills the rest of its part, so the B in
  // A*B.TXT has no effect. Without a dot the extension must be blank, which is why * misses
  // FOO.TXT.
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
