/*
 * Checks how a printer setting's text is sorted into a kind and a target: null and empty both give
 * the spooler, a lone "-" standard output, a leading "|" is stripped to leave a command, and other
 * text is a path.
 */
#include "cli/environment.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

TEST(PrinterSetting, Parses) {
  using Kind = PrinterSetting::Kind;
  struct Case {
    const char* value;
    Kind kind;
    const char* target;
  } const cases[] = {
      {nullptr, Kind::spooler, ""},
      {"", Kind::spooler, ""},
      {"-", Kind::standard_output, ""},
      {"|lp -d fx850", Kind::command, "lp -d fx850"},
      {"/dev/usb/lp0", Kind::path, "/dev/usb/lp0"},
      {"out.prn", Kind::path, "out.prn"},
      {"--", Kind::path, "--"},
  };
  for (const Case& c : cases) {
    PrinterSetting s = parse_printer_setting(c.value);
    EXPECT_EQ(s.kind, c.kind) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(s.target, c.target);
  }
}

}  // namespace
}  // namespace zep
