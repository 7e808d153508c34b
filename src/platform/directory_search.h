#ifndef ZEP_PLATFORM_DIRECTORY_SEARCH_H_
#define ZEP_PLATFORM_DIRECTORY_SEARCH_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// True when something, of whatever kind, stands at `path`.
bool path_exists(const std::string& path);

// Appends to `found` the names in `directory` that `wanted` accepts and that
// are regular files (links followed) and not hidden, in the order the
// directory returns them. Returns false when the directory can't be read.
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found);

}  // namespace zep

#endif  // ZEP_PLATFORM_DIRECTORY_SEARCH_H_
