/*
 * Turns the typed arguments into the list of file names, keeping their order. Each argument is
 * either replaced by its matches or passed on unchanged, and a failed search falls back to the
 * typed text instead of reporting an error.
 */
#include "cli/argument_expansion.h"

#include <string_view>

#include "cli/dos_pattern.h"

namespace zep {
namespace {

// Appends the matches of `pattern`; false when there are none.
bool expand_pattern(const std::string& pattern, Platform& platform,
                    std::vector<std::string>& out) {
  std::size_t slash = pattern.find_last_of(platform.directory_separators());
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string directory_part = pattern.substr(0, name_start);
  std::string_view name_pattern = std::string_view(pattern).substr(name_start);
  if (!has_wildcard(name_pattern))
    return false;

  std::vector<std::string> names;
  const DosPattern compiled(name_pattern);
  auto wanted = [&compiled](std::string_view name) {
    return compiled.matches(name);
  };
  // The "." serves the search alone; directory_part stays empty, so "*.txt" yields "a.txt", not
  // "./a.txt".
  if (!platform.search_directory(
          directory_part.empty() ? "." : directory_part, wanted, names) ||
      names.empty())
    return false;
  for (std::string& name : names)
    out.push_back(directory_part + name);
  return true;
}

}  // namespace

std::vector<std::string> expand_arguments(const std::vector<Argument>& args,
                                          Platform& platform) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const Argument& arg : args) {
    // The order matters: an existing file whose name holds a '*' is taken literally, and
    // expand_pattern comes last because it appends to out. It returns false only before appending
    // anything, so the typed text never joins a partial expansion.
    if (!arg.may_be_pattern || !has_wildcard(arg.text) ||
        platform.path_exists(arg.text) ||
        !expand_pattern(arg.text, platform, out))
      out.push_back(arg.text);
  }
  return out;
}

}  // namespace zep
