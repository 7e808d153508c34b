#ifndef ZEP_PLATFORM_PLATFORM_H_
#define ZEP_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input_file.h"
#include "platform/printer_destination.h"
#include "platform/scratch_file.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep {

// What a job's listing needs of the system it runs on: the console, the
// clock, files, scratch space and the printer destinations, behind one
// interface, so that the listing and the front ends can be tested on fakes
// and a front end can stand in a part of its own (zep-filter's log
// console). The system's own Platform (system_platform.cc) is made of the
// parts that os.h declares; what a process does once at its start and
// end, os.h declares too.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual Console& console() = 0;
  virtual Clock& clock() = 0;

  // Opens a file to list (anything that reads as a stream of bytes; a
  // directory is refused). A failure's message is the reason alone.
  virtual Status open_input_file(const std::string& path,
                                 std::unique_ptr<InputFile>* file) = 0;

  // A file of our own to keep a stream in, for a document listed more
  // than once. A failure names the directory and the reason.
  virtual Status make_scratch_file(std::unique_ptr<ScratchFile>* file) = 0;

  // The characters that end the directory part of a path.
  virtual std::string_view directory_separators() const = 0;

  // True when something, of whatever kind, stands at `path`.
  virtual bool path_exists(const std::string& path) = 0;
  // Appends to `found` the names in `directory` that `wanted` accepts and
  // that are regular files (links followed) and not hidden, in the order
  // the directory returns them. False when the directory can't be read.
  virtual bool search_directory(
      const std::string& directory,
      const std::function<bool(std::string_view)>& wanted,
      std::vector<std::string>& found) = 0;

  // The destination that `setting` names; `files` are the run's files to
  // print, which a spooler job is titled after.
  virtual std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting& setting, const std::vector<std::string>& files) = 0;
};

struct PlatformOptions {
  // Messages (banner, progress) on standard error, leaving standard output
  // to the printer stream.
  bool messages_to_stderr = false;
  // This instant, in seconds since the epoch, stands in for the clock.
  std::optional<std::int64_t> fixed_time;
};

// The system we run on. Its reads and writes give up with an interrupted
// status once `stop` is pending.
std::unique_ptr<Platform> make_platform(const PlatformOptions& options,
                                        StopRequest& stop);

}  // namespace zep

#endif  // ZEP_PLATFORM_PLATFORM_H_
