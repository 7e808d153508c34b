/*
 * Matches file names against wildcard patterns with a scan that remembers only the latest star.
 * DosPattern squeezes runs of stars once, when built, and each match tries the whole pattern
 * before the rule for names with no dot.
 */
#include "cli/dos_pattern.h"

#include "util/ascii_case.h"

namespace zep {
namespace {

// Glob matching with one backtrack point: on a mismatch, the last '*' takes
// one more character. No recursion, so no blow-up on many stars.
bool glob_matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fold_ascii(pattern[p]) == fold_ascii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // "*ab" on "aab": 'b' fails on the second 'a', so the star takes the first 'a' and matching
      // resumes at n = 1.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

DosPattern::DosPattern(std::string_view pattern) {
  pattern_.reserve(pattern.size());
  for (char c : pattern)
    if (c != '*' || pattern_.empty() || pattern_.back() != '*')
      pattern_.push_back(c);
}

bool DosPattern::matches(std::string_view name) const {
  std::string_view pattern = pattern_;
  if (glob_matches(pattern, name))
    return true;
  // "READ*.*" fails on "README" for want of a dot; less its last two characters it is "READ*",
  // which matches.
  return pattern.ends_with(".*") &&
         name.find('.') == std::string_view::npos &&
         glob_matches(pattern.substr(0, pattern.size() - 2), name);
}

bool dos_pattern_matches(std::string_view pattern, std::string_view name) {
  return DosPattern(pattern).matches(name);
}

}  // namespace zep
