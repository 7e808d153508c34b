#include "platform/helper_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace zep::os {
namespace {

// SIGURG does nothing by default: caught by a handler that does nothing,
// without SA_RESTART, it makes a blocked write return EINTR and no more.
constexpr int kWakeSignal = SIGURG;

void ignore_wake(int) {}

void catch_wake_signal() {
  struct sigaction action {};
  action.sa_handler = ignore_wake;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(kWakeSignal, &action, nullptr);
}

class PosixHelperThread : public HelperThread {
 public:
  explicit PosixHelperThread(std::function<void()> body)
      : thread_([body = std::move(body)] {
          // The stop signals are the main thread's to take.
          sigset_t stops;
          sigemptyset(&stops);
          for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&stops, signal);
          pthread_sigmask(SIG_BLOCK, &stops, nullptr);
          body();
        }) {}
  ~PosixHelperThread() override { thread_.join(); }

  void interrupt() override { pthread_kill(thread_.native_handle(), kWakeSignal); }

 private:
  std::thread thread_;
};

}  // namespace

std::unique_ptr<HelperThread> start_helper_thread(std::function<void()> body) {
  static const bool caught = (catch_wake_signal(), true);
  static_cast<void>(caught);
  try {
    return std::make_unique<PosixHelperThread>(std::move(body));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace zep::os
