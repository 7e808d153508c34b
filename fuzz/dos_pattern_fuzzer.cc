// Matches arbitrary patterns against arbitrary names. Input: the pattern,
// a NUL, the name. Blow-ups in time show as libFuzzer timeouts.

#include <cstdint>
#include <string>

#include "cli/dos_pattern.h"
#include "property.h"

namespace {

using zep::fuzzing::check;

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t nul = input.find('\0');
  if (nul == std::string::npos)
    return 0;
  std::string pattern = input.substr(0, nul);
  std::string name = input.substr(nul + 1);

  bool matches = zep::dos_pattern_matches(pattern, name);
  check(zep::dos_pattern_matches("*", name), "* matches every name");
  if (!zep::has_wildcard(pattern))
    check(matches == same_ignoring_case(pattern, name),
          "without wildcards, equality ignoring case");
  // (Not for ".*": there the match may rest on the no-extension rule.)
  if (matches && !pattern.ends_with(".*"))
    check(zep::dos_pattern_matches(pattern + "*", name),
          "a trailing * keeps a match");
  if (!zep::has_wildcard(name))
    check(zep::dos_pattern_matches(name, name), "a name matches itself");
  return 0;
}
