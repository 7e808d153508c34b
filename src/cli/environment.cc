/*
 * Maps a printer setting's text to a kind and its operand; "-" counts only as the whole text, so
 * "-x" is a path.
 */
#include "cli/environment.h"

namespace zep {

PrinterSetting parse_printer_setting(const char* value) {
  std::string_view text = value ? value : "";
  using Kind = PrinterSetting::Kind;
  if (text.empty())
    return {Kind::spooler, ""};
  if (text == "-")
    return {Kind::standard_output, ""};
  if (text.front() == '|')
    return {Kind::command, std::string(text.substr(1))};
  return {Kind::path, std::string(text)};
}

}  // namespace zep
