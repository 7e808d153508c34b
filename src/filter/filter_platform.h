#ifndef ZEP_FILTER_FILTER_PLATFORM_H_
#define ZEP_FILTER_FILTER_PLATFORM_H_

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
    std::string lines;
    for (std::int64_t page = first; page <= last; ++page)
      lines += "PAGE: " + std::to_string(page) + " 1\n";
    system().console().error(lines);
  }
  // A "WARNING: " line of the scheduler's log.
  void warn(std::string_view text) {
    system().console().error("WARNING: " + std::string(text) + "\n");
  }
};

}  // namespace zep

#endif  // ZEP_FILTER_FILTER_PLATFORM_H_
