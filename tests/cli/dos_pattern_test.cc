/*
 * Checks DOS-style wildcard matching, where case is ignored and "*.*" also accepts a name without
 * a dot. The first two tests use the one-shot dos_pattern_matches; the star-run test builds
 * DosPattern objects once and matches several names against each.
 */
#include "cli/dos_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosPattern, Matches) {
  const MatchCase cases[] = {
      {"*.TXT", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.TXT", "a.txt.bak", false},
      {"*.TXT", "atxt", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*", "anything", true},
      {"*.*", "a.b", true},
      {"*.*", "noext", true},  // as on DOS
      {"rep*.*", "report", true},
      {"rep*.*", "other", false},
      {"*.?", "a.c", true},
      {"*.?", "abc", false},  // only ".*" stands for "no extension" too
      {"x*", "", false},
      {"*", "", true},
      {"**a", "ba", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(dos_pattern_matches(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
}

TEST(DosPattern, ManyStarsStayLinear) {
  // No clock is read: the name holds no b, so a matcher that backtracked over 2,000 stars and
  // 20,000 characters would show itself by hanging.
  std::string pattern(2000, '*');
  pattern += "b";
  std::string name(20000, 'a');
  EXPECT_FALSE(dos_pattern_matches(pattern, name));
}

TEST(DosPattern, RunsOfStarsMatchAsOne) {
  // A pattern of 100,000 stars, made ready once, costs no more per name
  // than "*b".
  const DosPattern many(std::string(100000, '*') + "b");
  const DosPattern one("*b");
  for (const char* name : {"b", "ab", "abc", "", "bbb", "a.b"})
    EXPECT_EQ(many.matches(name), one.matches(name)) << name;
  EXPECT_TRUE(DosPattern("a***.**").matches("abc"));  // ".*": no dot too
  // The stars may match nothing, but ? still needs a character after the a.
  EXPECT_FALSE(DosPattern("a**?").matches("a"));
}

TEST(DosPattern, HasWildcard) {
  EXPECT_TRUE(has_wildcard("*.txt"));
  EXPECT_TRUE(has_wildcard("a?"));
  EXPECT_FALSE(has_wildcard("a.txt"));
}

}  // namespace
}  // namespace zep
