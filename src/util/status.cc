/*
 * Builds failure messages by joining text into new Status objects; a success or an interrupt comes
 * back unchanged, which keeps its signal number.
 */
#include "util/status.h"

#include <cstring>

namespace zep {

std::string errno_text(int error_number) {
  return std::strerror(error_number);
}

Status Status::from_errno(std::string_view context, int error_number) {
  std::string reason = errno_text(error_number);
  if (context.empty())
    return error(std::move(reason));
  // Context "a.txt" with ENOENT gives "a.txt: No such file or directory" on Linux.
  return error(std::string(context) + ": " + reason);
}

Status Status::prefixed(std::string_view what) const {
  if (code_ != Code::error)
    return *this;
  return error(std::string(what) + ": " + message_);
}

Status Status::with_suffix(std::string_view text) const {
  if (code_ != Code::error)
    return *this;
  return error(message_ + std::string(text));
}

}  // namespace zep
