#include "platform/helper_thread.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>

namespace zep::os {
namespace {

// Console events reach the main thread's calls; this thread's blocked
// WriteFile is cancelled by name (CancelSynchronousIo), and write_all
// then sees the stop. The thread's own handle is taken inside it: the
// library's thread handle is not the system's.
class Win32HelperThread : public HelperThread {
 public:
  explicit Win32HelperThread(std::function<void()> body) {
    std::promise<HANDLE> started;
    std::future<HANDLE> handle = started.get_future();
    thread_ = std::thread([body = std::move(body), &started] {
      HANDLE self = nullptr;
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(),
                        ::GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
      started.set_value(self);
      body();
    });
    handle_ = handle.get();
  }
  ~Win32HelperThread() override {
    thread_.join();
    if (handle_ != nullptr)
      ::CloseHandle(handle_);
  }

  void interrupt() override {
    if (handle_ != nullptr)
      ::CancelSynchronousIo(handle_);
  }

 private:
  std::thread thread_;
  HANDLE handle_ = nullptr;
};

}  // namespace

std::unique_ptr<HelperThread> start_helper_thread(std::function<void()> body) {
  try {
    return std::make_unique<Win32HelperThread>(std::move(body));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

unsigned usable_cores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
    return 1;
  return std::max(1, std::popcount(static_cast<std::uintptr_t>(process)));
}

}  // namespace zep::os
