// The settings read from the environment: ZEP_PRINTER and
// SOURCE_DATE_EPOCH, on arbitrary text.

#include <cstdint>
#include <string>

#include "cli/environment.h"
#include "util/source_date_epoch.h"
#include "property.h"

namespace {

using zep::fuzzing::check;

// The setting written back as text.
std::string spelled(const zep::PrinterSetting& setting) {
  using Kind = zep::PrinterSetting::Kind;
  // Each kind gives back the text it is parsed from: the spooler stands for an empty value, and a
  // command gets back the bar that its target lacks.
  switch (setting.kind) {
    case Kind::spooler:
      return "";
    case Kind::standard_output:
      return "-";
    case Kind::command:
      return "|" + setting.target;
    case Kind::path:
      return setting.target;
  }
  return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Environment values are C strings.
  std::string value = text.substr(0, text.find('\0'));
  // A round trip: "|lpr" must parse to a command with target "lpr", which is spelled "|lpr" again.
  // A parser that dropped or altered a character would fail here.
  check(spelled(zep::parse_printer_setting(value.c_str())) == value,
        "the setting says all that its text says");

  // This gets the whole input, NULs included, so a number followed by a NUL must be refused too.
  std::optional<std::int64_t> epoch = zep::parse_source_date_epoch(text);
  if (epoch) {
    check(!text.empty() && text.find_first_not_of("0123456789") ==
                               std::string::npos,
          "digits only");
    // Leading zeros are cut before comparing: "007" leaves "7". For "000" no other digit is found,
    // and the minimum keeps the last zero; the check above has already ruled out empty text, for
    // which size() - 1 would wrap.
    check(*epoch >= 0 && std::to_string(*epoch) ==
                             text.substr(std::min(text.find_first_not_of('0'),
                                                  text.size() - 1)),
          "the value of the digits");
  }
  return 0;
}
