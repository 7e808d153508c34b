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

  // A page of the job finished, for the scheduler's page log: "PAGE: N 1",
  // a line for each page of each copy, since the copies are ours.
  void page_finished(std::int64_t page) {
    system().console().error("PAGE: " + std::to_string(page) + " 1\n");
  }
  // A "WARNING: " line of the scheduler's log.
  void warn(std::string_view text) {
    system().console().error("WARNING: " + std::string(text) + "\n");
  }
};

}  // namespace zep

#endif  // ZEP_FILTER_FILTER_PLATFORM_H_
