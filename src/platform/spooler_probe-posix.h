#ifndef ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_
#define ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_

#include <optional>

#include "util/stop_request.h"

namespace zep {

// Whether the print scheduler that lp would use answers, as `lpstat -r`
// reports it; nothing when lpstat cannot tell, or a stop was requested
// while it was asked.
std::optional<bool> scheduler_running(const StopRequest& stop);

}  // namespace zep

#endif  // ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_
