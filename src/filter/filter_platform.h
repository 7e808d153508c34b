#ifndef ZEP_FILTER_FILTER_PLATFORM_H_
#define ZEP_FILTER_FILTER_PLATFORM_H_

#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "platform/console_platform.h"

namespace zep {

// The platform as a CUPS filter sees it: the system's, but for its
// messages, which go to standard error as the scheduler's log lines
// ("INFO: ", "ERROR: ").
class FilterPlatform : public ConsolePlatform {
 public:
  explicit FilterPlatform(std::unique_ptr<Platform> system);

  // Pages of the job finished, for the scheduler's page log: "PAGE: N 1",
  // a line for each page of each copy, since the copies are ours; the
  // lines of one call in one write.
  void pages_finished(std::int64_t first, std::int64_t last) {
    // Made in place, with no string of their own: a block of short pages
    // holds a hundred of them.
    std::string lines;
    lines.reserve(static_cast<std::size_t>(last - first + 1) * 16);
    char number[24];
    for (std::int64_t page = first; page <= last; ++page) {
      lines += "PAGE: ";
      lines.append(number, std::to_chars(number, std::end(number), page).ptr);
      lines += " 1\n";
    }
    system().console().error(lines);
  }
  // A "WARNING: " line of the scheduler's log.
  void warn(std::string_view text) {
    system().console().error("WARNING: " + std::string(text) + "\n");
  }
};

}  // namespace zep

#endif  // ZEP_FILTER_FILTER_PLATFORM_H_
