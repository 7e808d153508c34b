/*
 * Chooses the destination object that matches a printer setting, and holds the write loop shared
 * by the command pipe and the scratch file.
 */
#include <windows.h>

#include "platform/no_command_destination.h"
#include "platform/platform-win32.h"

namespace zep::win32 {

Status write_all(void* handle, const char* data, std::size_t size,
                 const StopRequest& stop, std::size_t* written) {
  // WriteFile takes a 32-bit count, so a larger buffer goes out in pieces: 2.5 GiB takes at least
  // three calls. Uncapped, exactly 4 GiB would be cast to 0.
  constexpr std::size_t kMaxWrite = 1u << 30;
  std::size_t done = 0;
  Status status;
  while (done < size) {
    std::size_t left = size - done;
    DWORD n = 0;
    BOOL ok;
    {
      // Lives only around WriteFile, so that the console handler cancels this call and no later
      // one.
      InterruptibleCall call;
      ok = ::WriteFile(handle, data + done,
                       static_cast<DWORD>(left > kMaxWrite ? kMaxWrite : left),
                       &n, nullptr);
    }
    // Added before the check, so that *written also counts what a failing call delivered.
    done += n;
    if (!ok) {
      DWORD error = ::GetLastError();
      status = stop.pending() ? Status::interrupted(stop.signal())
                              : from_error_code("", error);
      break;
    }
  }
  if (written)
    *written = done;
  return status;
}

std::unique_ptr<PrinterDestination> make_destination(
    const PrinterSetting& setting, const std::vector<std::string>& files,
    const StopRequest& stop) {
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::standard_output:
      return make_standard_output_destination(files, stop);
    case Kind::command:
      if (NoCommandDestination::names_no_command(setting.target))
        return std::make_unique<NoCommandDestination>();
      return make_command_destination(setting.target, stop);
    case Kind::path:
      return make_path_destination(setting.target, files, stop);
    case Kind::spooler:
      break;
  }
  return make_spooler_destination(files, stop);
}

}  // namespace zep::win32
