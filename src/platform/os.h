#ifndef ZEP_PLATFORM_OS_H_
#define ZEP_PLATFORM_OS_H_

// The parts of the platform that each operating system provides, one file
// per concern (NAME-posix.cc, NAME-win32.cc); CMake builds one set.
// system_platform.cc makes a Platform of them.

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

namespace zep::os {

std::unique_ptr<Console> make_console(bool messages_to_stderr);

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time);

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file);

Status make_scratch_file(const StopRequest& stop,
                         std::unique_ptr<ScratchFile>* file);

// The characters that end the directory part of a path.
extern const std::string_view kDirectorySeparators;
bool path_exists(const std::string& path);
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found);

// The destinations, each refusing to overwrite one of `files`.
std::unique_ptr<PrinterDestination> make_path_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_standard_output_destination(
    const std::vector<std::string>& files, const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest& stop);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_OS_H_
