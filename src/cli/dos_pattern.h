#ifndef ZEP_CLI_DOS_PATTERN_H_
#define ZEP_CLI_DOS_PATTERN_H_

#include <string_view>

namespace zep {

// True when the argument holds a wildcard ('*' or '?').
bool has_wildcard(std::string_view text);

// Matches a file name against a DOS wildcard pattern, ignoring case: '*'
// stands for any run of characters, '?' for exactly one. As on DOS, a
// pattern ending in ".*" also matches names with no dot at all ("*.*" is
// every file). Time is linear in name length times pattern length at worst.
bool dos_pattern_matches(std::string_view pattern, std::string_view name);

}  // namespace zep

#endif  // ZEP_CLI_DOS_PATTERN_H_
