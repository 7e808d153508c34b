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

TEST(SourceDateEpoch, Parses) {
  EXPECT_EQ(parse_source_date_epoch("0"), 0);
  EXPECT_EQ(parse_source_date_epoch("636802740"), 636802740);
  EXPECT_EQ(parse_source_date_epoch("253402300799"), 253402300799);
  for (const char* bad : {"", "-1", "+5", " 5", "5 ", "1.5", "12abc", "x",
                          "253402300800", "99999999999999999999999"})
    EXPECT_FALSE(parse_source_date_epoch(bad)) << bad;
}

}  // namespace
}  // namespace zep
