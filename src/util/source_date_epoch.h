#ifndef ZEP_UTIL_SOURCE_DATE_EPOCH_H_
#define ZEP_UTIL_SOURCE_DATE_EPOCH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep {

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds since the
// epoch, digits only, up to the end of the year 9999. Anything else gives
// nothing.
std::optional<std::int64_t> parse_source_date_epoch(std::string_view text);

// Why parse_source_date_epoch refuses `text`, as the warning says it:
// "a negative number of seconds", "past the end of the year 9999", or "not
// a whole number of seconds".
std::string source_date_epoch_problem(std::string_view text);

}  // namespace zep

#endif  // ZEP_UTIL_SOURCE_DATE_EPOCH_H_
