#ifndef ZEP_PLATFORM_PRINTER_SETTING_H_
#define ZEP_PLATFORM_PRINTER_SETTING_H_

#include <string>

namespace zep {

// Where the printer stream goes, as ZEP_PRINTER says.
struct PrinterSetting {
  enum class Kind {
    spooler,          // unset or empty: one raw job to the print spooler
    standard_output,  // "-"
    command,          // "|COMMAND": piped into COMMAND run by the shell
    path,             // a device or a file
  };
  Kind kind = Kind::spooler;
  std::string target;  // the command or the path
};

// `value` may be null (the variable is unset).
PrinterSetting parse_printer_setting(const char* value);

}  // namespace zep

#endif  // ZEP_PLATFORM_PRINTER_SETTING_H_
