#ifndef ZEP_PLATFORM_HELPER_THREAD_H_
#define ZEP_PLATFORM_HELPER_THREAD_H_

// A thread that works beside the listing: hands the printer stream to its
// destination, reads ahead, checks an encoding. Stop signals keep going to
// the main thread, which talks to the console as before; a call of this
// thread that blocks is made to return by interrupt(), as a signal makes
// the main thread's return, and then sees the stop for itself.

#include <functional>
#include <memory>

namespace zep::os {

class HelperThread {
 public:
  // Waits for the thread's body to return.
  virtual ~HelperThread() = default;
  // Makes the thread's blocking call, if it is in one, return now.
  virtual void interrupt() = 0;
};

// Runs `body` on a new thread; null where none can be had (the caller
// then does the work on its own thread).
std::unique_ptr<HelperThread> start_helper_thread(std::function<void()> body);

// The cores this process may run on (taskset, a job object, cgroups' cpu
// sets), at least 1: a helper thread on a core the others need only takes
// turns with them.
unsigned usable_cores();

}  // namespace zep::os

#endif  // ZEP_PLATFORM_HELPER_THREAD_H_
