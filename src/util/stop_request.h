#ifndef ZEP_UTIL_STOP_REQUEST_H_
#define ZEP_UTIL_STOP_REQUEST_H_

#include <atomic>

namespace zep {

// A request to stop the run, set by a signal handler, a console event
// thread (Windows) or a test, and read once per block by the listing and
// after every interrupted system call by the platform. Reading it costs one
// load; lock-free atomics are safe in a signal handler and across threads.
class StopRequest {
 public:
  bool pending() const { return signal_ != 0; }
  // The signal that asked for the stop first; 0 when none did.
  int signal() const { return signal_; }
  // How many times a stop was asked for: a second request abandons what
  // the first still lets finish.
  int count() const { return count_; }
  void request(int signal) {
    int none = 0;
    signal_.compare_exchange_strong(none, signal);
    count_.fetch_add(1);
  }

 private:
  std::atomic<int> signal_{0};
  std::atomic<int> count_{0};
  static_assert(std::atomic<int>::is_always_lock_free);
};

}  // namespace zep

#endif  // ZEP_UTIL_STOP_REQUEST_H_
