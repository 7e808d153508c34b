#include <windows.h>

#include "platform/platform-win32.h"

namespace zep::os {
namespace {

// What a DOS pattern may match: ordinary, read-only and archive files.
// Directories, hidden and system files never match, and neither does a
// device or a link to a directory.
bool listable(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool ends_directory(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

}  // namespace

// '/' ends a directory too: Windows takes it in paths, and "sub/*.txt"
// should find the files in sub, not bare names that open nothing.
const std::string_view kDirectorySeparators = "\\/:";

bool path_exists(const std::string& path) {
  return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every name is read and matched here, not by the system: its own matching
// would also try each file's short 8.3 name, so that "*.txt" found
// "notes.txtold" by its alias NOTES~1.TXT.
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found) {
  std::wstring pattern = to_wide(directory);
  if (!pattern.empty() && !ends_directory(pattern.back()))
    pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  do {
    if (!listable(entry.dwFileAttributes))
      continue;
    std::string name = to_utf8(entry.cFileName);
    if (wanted(name))
      found.push_back(std::move(name));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return true;
}

}  // namespace zep::os
