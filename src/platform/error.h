#ifndef ZEP_PLATFORM_ERROR_H_
#define ZEP_PLATFORM_ERROR_H_

#include <optional>
#include <string>

namespace zep {

// A failure as the user should read it: what failed, on what, and why.
struct Error {
  std::string message;
};

// Empty on success.
using Status = std::optional<Error>;

// The system's text for an errno value.
std::string errno_text(int error_number);

}  // namespace zep

#endif  // ZEP_PLATFORM_ERROR_H_
