#include <errno.h>
#include <unistd.h>

#include "platform/platform-posix.h"

namespace zep::os {

Status write_all(int fd, const char* data, std::size_t size,
                 const StopRequest& stop, int* error_number,
                 std::size_t* written) {
  std::size_t done = 0;
  Status status;
  while (done < size) {
    // A stop that came before the write has no signal left to end it.
    if (stop.pending()) {
      status = Status::interrupted(stop.signal());
      break;
    }
    ssize_t n = ::write(fd, data + done, size - done);
    // A signal that comes after some bytes went makes the write return
    // short, not fail: the stop must be seen there too, or the next write
    // would block as if nothing had happened.
    if (n >= 0 && (done += static_cast<std::size_t>(n)) < size &&
        stop.pending()) {
      status = Status::interrupted(stop.signal());
      break;
    }
    if (n >= 0)
      continue;
    if (errno == EINTR && !stop.pending())
      continue;
    if (errno == EINTR) {
      status = Status::interrupted(stop.signal());
    } else {
      if (error_number)
        *error_number = errno;
      status = Status::from_errno("", errno);
    }
    break;
  }
  if (written)
    *written = done;
  return status;
}

}  // namespace zep::os
