#ifndef ZEP_UTIL_STATUS_H_
#define ZEP_UTIL_STATUS_H_

#include <string>
#include <string_view>

namespace zep {

// The outcome of an operation: success, a failure with a message a user can
// act on (what failed, on what, and why), or a stop asked for by a signal.
// An interrupt is not a failure to report: the run decides what the printer
// still gets and then ends as the signal would have.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  static Status error(std::string message) {
    return Status(Code::error, std::move(message), 0);
  }
  // "CONTEXT: REASON" with the system's text for `error_number`; the reason
  // alone when `context` is empty.
  static Status from_errno(std::string_view context, int error_number);
  static Status interrupted(int signal) {
    return Status(Code::interrupted, "", signal);
  }

  bool ok() const { return code_ == Code::ok; }
  bool is_interrupted() const { return code_ == Code::interrupted; }
  // The signal of an interrupted status; 0 otherwise.
  int signal() const { return signal_; }
  const std::string& message() const { return message_; }

  // The same status with "WHAT: " before its message (a failure only).
  Status prefixed(std::string_view what) const;
  // The same status with TEXT after its message (a failure only).
  Status with_suffix(std::string_view text) const;

 private:
  enum class Code { ok, error, interrupted };
  Status(Code code, std::string message, int signal)
      : code_(code), message_(std::move(message)), signal_(signal) {}

  Code code_ = Code::ok;
  std::string message_;
  int signal_ = 0;
};

// The system's text for an errno value.
std::string errno_text(int error_number);

}  // namespace zep

#endif  // ZEP_UTIL_STATUS_H_
