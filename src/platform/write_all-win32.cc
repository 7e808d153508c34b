/*
 * Writes a buffer to a handle in a loop until all of it is out, a stop is pending or a write
 * fails, and reports how far it got.
 */
#include <windows.h>

#include "platform/platform-win32.h"

namespace zep::os {

Status write_all(void* handle, const char* data, std::size_t size,
                 const StopRequest& stop, std::size_t* written) {
  // WriteFile counts in 32 bits, so 2.5 GiB goes as 1, 1 and 0.5 GiB.
  constexpr std::size_t kMaxWrite = 1u << 30;
  std::size_t done = 0;
  Status status;
  while (done < size) {
    // A stop that came before the write has no cancel left to end it.
    if (stop.pending()) {
      status = Status::interrupted(stop.signal());
      break;
    }
    std::size_t left = size - done;
    DWORD n = 0;
    BOOL ok;
    {
      InterruptibleCall call;
      ok = ::WriteFile(handle, data + done,
                       static_cast<DWORD>(left > kMaxWrite ? kMaxWrite : left),
                       &n, nullptr);
    }
    // Added before `ok` is tested, so a failed call's partial count still reaches `written`.
    done += n;
    if (!ok) {
      // Read at once, before another call can replace it; a pending stop outranks it.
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

}  // namespace zep::os
