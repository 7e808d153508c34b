#ifndef ZEP_PLATFORM_PLATFORM_POSIX_H_
#define ZEP_PLATFORM_PLATFORM_POSIX_H_

// The POSIX parts that make up the platform, one file each.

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
#include "util/status.h"
#include "util/stop_request.h"

namespace zep::posix {

std::unique_ptr<Console> make_console(bool messages_to_stderr);

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time);

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file);

bool path_exists(const std::string& path);
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found);

std::unique_ptr<PrinterDestination> make_destination(
    const PrinterSetting& setting, const std::vector<std::string>& files,
    const StopRequest& stop);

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

// Whether standard descriptor `fd` (0-2) was closed when zep started; it
// now holds /dev/null.
bool standard_stream_was_closed(int fd);

// write(2) until every byte is out. An interrupt by a pending stop request
// gives an interrupted status; a failure, errno's text alone, and its errno
// in *error_number when that is given. *written, when given, is how many
// bytes went out.
Status write_all(int fd, const char* data, std::size_t size,
                 const StopRequest& stop, int* error_number = nullptr,
                 std::size_t* written = nullptr);

}  // namespace zep::posix

#endif  // ZEP_PLATFORM_PLATFORM_POSIX_H_
