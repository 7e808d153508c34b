#ifndef ZEP_CLI_ENVIRONMENT_H_
#define ZEP_CLI_ENVIRONMENT_H_

#include "platform/printer_destination.h"

namespace zep {

// ZEP_PRINTER: unset or empty is the spooler, "-" standard output,
// "|COMMAND" a command, anything else a path. `value` may be null (unset).
PrinterSetting parse_printer_setting(const char* value);

}  // namespace zep

#endif  // ZEP_CLI_ENVIRONMENT_H_
