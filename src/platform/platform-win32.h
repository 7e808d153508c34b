#ifndef ZEP_PLATFORM_PLATFORM_WIN32_H_
#define ZEP_PLATFORM_PLATFORM_WIN32_H_

// What the Windows parts of the platform share besides os.h. <windows.h>
// stays in the .cc files.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep::os {

// The program works in UTF-8; Windows speaks UTF-16. Text that is not
// valid in one becomes U+FFFD in the other.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// "CONTEXT: REASON" with the system's own text for a GetLastError() code
// (no trailing period); the reason alone when `context` is empty.
Status from_error_code(std::string_view context, unsigned long code);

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

}  // namespace zep::os

#endif  // ZEP_PLATFORM_PLATFORM_WIN32_H_
