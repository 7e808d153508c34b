#include <cstring>

#include "platform/os.h"
#include "platform/platform-dos.h"

namespace zep::os {
namespace {

// What find-first leaves in the disk transfer area.
struct FoundFile {
  char reserved[21];
  std::uint8_t attributes;
  std::uint16_t time, date;
  std::uint32_t size;
  char name[13];
} __attribute__((packed));
static_assert(sizeof(FoundFile) == 43);

// Hidden, system, volume label, directory: never a file to list.
constexpr std::uint8_t kNotListable = 0x02 | 0x04 | 0x08 | 0x10;

void set_transfer_area(FoundFile* area) {
  dos::RealAddress at = dos::real_address(area);
  dos::Registers r;
  r.eax = 0x1A00;
  r.ds = at.segment;
  r.edx = at.offset;
  dos::call(r);
}

// True when a file was found; *error says why not.
bool find(std::uint16_t function, const std::string* pattern,
          std::uint16_t* error) {
  dos::Registers r;
  r.eax = function;
  r.ecx = 0;  // ordinary files, read-only and archived ones included
  if (pattern != nullptr) {
    dos::RealAddress at = dos::real_address(pattern->c_str());
    r.ds = at.segment;
    r.edx = at.offset;
  }
  bool found = dos::call(r);
  *error = found ? 0 : r.ax();
  return found;
}

constexpr std::uint16_t kNoFile = 0x02;
constexpr std::uint16_t kNoMoreFiles = 0x12;

}  // namespace

// A drive's colon ends a directory too ("A:*.TXT"); DOS takes '/' in
// paths as well.
const std::string_view kDirectorySeparators = "\\/:";

bool path_exists(const std::string& path) {
  std::string name;
  if (!dos::dos_path(path, &name))
    return false;
  dos::RealAddress at = dos::real_address(name.c_str());
  dos::Registers r;
  r.eax = 0x4300;
  r.ds = at.segment;
  r.edx = at.offset;
  return dos::call(r);
}

// Every name of the directory, in the order DOS finds them, matched here:
// DOS's own matching of 8.3 names differs from the pattern's ("*A*.TXT").
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found) {
  std::string pattern;
  if (!dos::dos_path(directory, &pattern))
    return false;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
      pattern.back() != ':')
    pattern += '\\';
  pattern += "*.*";
  FoundFile* area = new FoundFile{};
  set_transfer_area(area);
  std::uint16_t error = 0;
  bool any = find(0x4E00, &pattern, &error);
  // Nothing found in a directory that is there is no failure.
  const bool readable = any || error == kNoMoreFiles || error == kNoFile;
  for (; any; any = find(0x4F00, nullptr, &error)) {
    if (area->attributes & kNotListable)
      continue;
    const void* end = std::memchr(area->name, '\0', sizeof area->name);
    std::string name(area->name, end ? static_cast<const char*>(end) - area->name
                                     : sizeof area->name);
    if (wanted(name))
      found.push_back(std::move(name));
  }
  delete area;
  return readable;
}

}  // namespace zep::os
