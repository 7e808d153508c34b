#ifndef ZEP_PLATFORM_SPOOLER_QUEUE_H_
#define ZEP_PLATFORM_SPOOLER_QUEUE_H_

#include <array>
#include <string_view>

namespace zep {

// The environment variables that name the spooler's queue, in the order lp
// reads them; without either, the user's default queue.
inline constexpr std::array<std::string_view, 2> kQueueVariables = {
    "LPDEST", "PRINTER"};

}  // namespace zep

#endif  // ZEP_PLATFORM_SPOOLER_QUEUE_H_
