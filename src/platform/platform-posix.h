#ifndef ZEP_PLATFORM_PLATFORM_POSIX_H_
#define ZEP_PLATFORM_PLATFORM_POSIX_H_

// What the POSIX parts of the platform share besides os.h.

#include <sys/types.h>

#include <cstddef>

#include "platform/os.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep::os {

// Whether standard descriptor `fd` (0-2) was closed when zep started; it
// now holds /dev/null.
bool standard_stream_was_closed(int fd);

// write(2) until every byte is out. An interrupt by a pending stop request
// gives an interrupted status; a failure, errno's text alone, and its errno
// in *error_number when that is given. *written, when given, is how many
// bytes went out.
Status write_all(int fd, const char* data, std::size_t size,
                 const StopRequest& stop, int* error_number = nullptr,
                 std::size_t* written = nullptr);

// read(2), or pread(2) at *offset (moved on by what was read) when it is
// given, retried after a signal unless a stop is pending, which gives an
// interrupted status; a failure is errno's text alone.
Status read_some(int fd, char* buffer, std::size_t size, off_t* offset,
                 const StopRequest& stop, std::size_t* count);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_PLATFORM_POSIX_H_
