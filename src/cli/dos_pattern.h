#ifndef ZEP_CLI_DOS_PATTERN_H_
#define ZEP_CLI_DOS_PATTERN_H_

#include <string>
#include <string_view>

namespace zep {

// True when the argument holds a wildcard ('*' or '?').
bool has_wildcard(std::string_view text);

// Matches a file name against a DOS wildcard pattern, ignoring case: '*'
// stands for any run of characters, '?' for exactly one. As on DOS, a
// pattern ending in ".*" also matches names with no dot at all ("*.*" is
// every file). Time is linear in name length times pattern length at worst.
bool dos_pattern_matches(std::string_view pattern, std::string_view name);

// A pattern made ready for matching many names: runs of '*' are one '*',
// so that a pattern of many stars costs no more per name than one.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool matches(std::string_view name) const;

 private:
  std::string pattern_;
};

}  // namespace zep

#endif  // ZEP_CLI_DOS_PATTERN_H_
