#ifndef ZEP_PLATFORM_PLATFORM_WIN32_H_
#define ZEP_PLATFORM_PLATFORM_WIN32_H_

// The Windows parts that make up the platform, one file each. <windows.h>
// stays in the .cc files.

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

namespace zep::win32 {

// The program works in UTF-8; Windows speaks UTF-16. Text that is not
// valid in one becomes U+FFFD in the other.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// "CONTEXT: REASON" with the system's own text for a GetLastError() code
// (no trailing period); the reason alone when `context` is empty.
Status from_error_code(std::string_view context, unsigned long code);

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

std::unique_ptr<PrinterDestination> make_path_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_standard_output_destination(
    const std::vector<std::string>& files, const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest& stop);
std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest& stop);

// WriteFile until every byte is out. A write that a stop request cut short
// gives an interrupted status, and *written says how far it got.
Status write_all(void* handle, const char* data, std::size_t size,
                 const StopRequest& stop, std::size_t* written = nullptr);

// While a scope holds one, a Ctrl-C or Ctrl-Break makes the blocking call
// of this thread return (CancelSynchronousIo), as a signal makes a POSIX
// system call return with EINTR.
class InterruptibleCall {
 public:
  InterruptibleCall();
  ~InterruptibleCall();
  InterruptibleCall(const InterruptibleCall&) = delete;
  InterruptibleCall& operator=(const InterruptibleCall&) = delete;
};

// Makes the main thread's blocking call return, whether or not a stop was
// asked for.
void cancel_main_thread_call();

}  // namespace zep::win32

#endif  // ZEP_PLATFORM_PLATFORM_WIN32_H_
