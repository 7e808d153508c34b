#ifndef ZEP_CLI_ENVIRONMENT_H_
#define ZEP_CLI_ENVIRONMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printer_destination.h"

namespace zep {

// ZEP_PRINTER: unset or empty is the spooler, "-" standard output,
// "|COMMAND" a command, anything else a path. `value` may be null (unset).
PrinterSetting parse_printer_setting(const char* value);

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds since the
// epoch, digits only, up to the end of the year 9999. Anything else gives
// nothing.
std::optional<std::int64_t> parse_source_date_epoch(std::string_view text);

// Why parse_source_date_epoch refuses `text`, as the warning says it:
// "a negative number of seconds", "past the end of the year 9999", or "not
// a whole number of seconds".
std::string source_date_epoch_problem(std::string_view text);

}  // namespace zep

#endif  // ZEP_CLI_ENVIRONMENT_H_
