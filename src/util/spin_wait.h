#ifndef ZEP_UTIL_SPIN_WAIT_H_
#define ZEP_UTIL_SPIN_WAIT_H_

#include <chrono>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zep {

// Whether ready() comes true within `patience`, looked at again and again
// on this core. Before a thread sleeps on a condition: between the stages
// of a pipeline that run at about the same speed most waits are short, and
// waking a sleeping thread costs the one that wakes it a system call (on a
// virtual machine, a trip out to the host) and the sleeper the scheduler.
template <typename Ready>
bool spin_until(Ready ready, std::chrono::microseconds patience) {
  // On one core the other side cannot move while this one looks.
  static const bool several_cores = std::thread::hardware_concurrency() > 1;
  if (!several_cores)
    return ready();
  const auto until = std::chrono::steady_clock::now() + patience;
  do {
    for (int i = 0; i < 32; ++i) {
#if defined(__SSE2__)
      _mm_pause();  // lets the other hyperthread run, and saves power
#else
      std::this_thread::yield();
#endif
    }
    if (ready())
      return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace zep

#endif  // ZEP_UTIL_SPIN_WAIT_H_
