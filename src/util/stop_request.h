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
  // The signal that asked for the stop; 0 when none did.
  int signal() const { return signal_; }
  void request(int signal) { signal_ = signal; }

 private:
  volatile std::sig_atomic_t signal_ = 0;
};

}  // namespace zep

#endif  // ZEP_UTIL_STOP_REQUEST_H_
