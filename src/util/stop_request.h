#ifndef ZEP_UTIL_STOP_REQUEST_H_
#define ZEP_UTIL_STOP_REQUEST_H_

#include <csignal>

namespace zep {

// A request to stop the run, set by a signal handler (or a test) and read
// once per line by the listing and after every interrupted system call by
// the platform. Reading it costs one load.
class StopRequest {
 public:
  bool pending() const { return signal_ != 0; }
  // The signal that asked for the stop first; 0 when none did.
  int signal() const { return signal_; }
  // How many times a stop was asked for: a second request abandons what
  // the first still lets finish.
  int count() const { return count_; }
  void request(int signal) {
    if (signal_ == 0)
      signal_ = signal;
    count_ = count_ + 1;
  }

 private:
  volatile std::sig_atomic_t signal_ = 0;
  volatile std::sig_atomic_t count_ = 0;
};

}  // namespace zep

#endif  // ZEP_UTIL_STOP_REQUEST_H_
