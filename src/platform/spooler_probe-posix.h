#ifndef ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_
#define ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_

#include <optional>

namespace zep {

// Whether the print scheduler that lp would use answers, as `lpstat -r`
// reports it; nothing when lpstat cannot tell.
std::optional<bool> scheduler_running();

}  // namespace zep

#endif  // ZEP_PLATFORM_SPOOLER_PROBE_POSIX_H_
