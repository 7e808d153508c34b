#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform-posix.h"

namespace zep::os {

const std::string_view kDirectorySeparators = "/";

bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found) {
  // Closed also when a match does not fit in memory and the search throws.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()),
                                          ::closedir);
  if (dir == nullptr)
    return false;
  int dir_fd = ::dirfd(dir.get());
  while (struct dirent* entry = ::readdir(dir.get())) {
    // Names starting with '.' count as hidden, like DOS's hidden attribute.
    if (entry->d_name[0] == '.' || !wanted(entry->d_name))
      continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      regular = ::fstatat(dir_fd, entry->d_name, &st, 0) == 0 &&
                S_ISREG(st.st_mode);
    }
    if (regular)
      found.emplace_back(entry->d_name);
  }
  return true;
}

}  // namespace zep::os
