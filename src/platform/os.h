#ifndef ZEP_PLATFORM_OS_H_
#define ZEP_PLATFORM_OS_H_

// Every function that each operating system provides for itself, one file
// per concern, NAME-posix.cc beside NAME-win32.cc; CMake builds one set.
// system_platform.cc makes a Platform of them; the front ends call the
// process's own (arguments, signals, the exit) directly.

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

class FileDestination;

// The arguments as the system hands them over: the words a shell has split
// (POSIX), or the command line after the program's name, still to be split
// (Windows), in UTF-8.
struct RawArguments {
  std::vector<std::string> words;
  std::optional<std::string> line;
};
RawArguments raw_arguments(int argc, char** argv);

// Process-wide set-up, once, before anything else: from then on SIGINT and
// SIGTERM (Ctrl-C and Ctrl-Break on Windows) set `stop` and make a blocked
// read or write return, and a reader of ours that goes away shows as a
// write error instead of killing us.
void prepare_process(StopRequest& stop);

// The user the process runs as (POSIX): a per-user server's socket is
// named after it, and root's lives elsewhere.
unsigned user_id();

// Ends the process as if `signal` had not been caught.
[[noreturn]] void end_by_signal(int signal);

std::unique_ptr<Console> make_console(bool messages_to_stderr);

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time);

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file);

// `file` read as UTF-8 and handed out in code page 437, the printer's
// graphics table: what 437 lacks becomes its nearest letters (é stays é,
// "–" becomes "-", "€" becomes "EUR") or '?'. Bytes that are not UTF-8 pass
// unchanged, so a DOS file already in 437 prints as it is. POSIX only: it
// is the CUPS filter's.
std::unique_ptr<InputFile> utf8_to_pc437(std::unique_ptr<InputFile> file);
// The same for ISO 8859-1 and Windows-1252 text.
std::unique_ptr<InputFile> latin1_to_pc437(std::unique_ptr<InputFile> file);

Status make_scratch_file(const StopRequest& stop,
                         std::unique_ptr<ScratchFile>* file);

// The characters that end the directory part of a path.
extern const std::string_view kDirectorySeparators;
bool path_exists(const std::string& path);
bool search_directory(const std::string& directory,
                      const std::function<bool(std::string_view)>& wanted,
                      std::vector<std::string>& found);

// A device, FIFO or file at `path`, or standard output when it is empty,
// refusing to overwrite one of `files` (file_destination.h).
std::unique_ptr<FileDestination> make_file_destination(
    const std::string& path, const std::vector<std::string>& files,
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

}  // namespace zep::os

#endif  // ZEP_PLATFORM_OS_H_
