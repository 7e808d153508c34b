// How a printer application job's attributes reach the listing, what an
// untyped document is taken for, and which printers autoadd claims.

#include <gtest/gtest.h>

#include "printer_app/drivers.h"
#include "printer_app/text_job.h"
#include "printer_app/vendor_options.h"

namespace zep {
namespace {

// Sets up job options by hand and returns the text filter_options_text makes of them. An empty
// `media` leaves size_name empty, and the expected text then has no media part.
std::string options_text(const std::vector<std::pair<const char*, const char*>>&
                             vendor,
                         ipp_quality_t quality, const char* media) {
  pappl_pr_options_t options{};
  // cupsAddOption may move the array as it grows, so the count and the pointer both go back into
  // `options` on each turn.
  for (const auto& [name, value] : vendor)
    options.num_vendor = cupsAddOption(name, value, options.num_vendor,
                                       &options.vendor);
  options.print_quality = quality;
  std::snprintf(options.media.size_name, sizeof options.media.size_name, "%s",
                media);
  // The text owns its characters, so the vendor options can be freed before it is returned.
  std::string text = filter_options_text(options);
  cupsFreeOptions(options.num_vendor, options.vendor);
  return text;
}

TEST(PrinterAppOptionsTest, JobAttributesBecomeTheFiltersOptions) {
  EXPECT_EQ(options_text({}, IPP_QUALITY_DRAFT, "na_letter_8.5x11in"),
            "print-quality=3 media=na_letter_8.5x11in");
  // High quality comes out as 4, the same as normal below; draft alone gives 3.
  EXPECT_EQ(options_text({}, IPP_QUALITY_HIGH, "iso_a4_210x297mm"),
            "print-quality=4 media=iso_a4_210x297mm");
  EXPECT_EQ(options_text({{"zep-page-headers", "true"},
                          {"zep-line-numbers", "false"},
                          {"zep-leave-last-page", "true"},
                          {"zep-overflow", "pieces"},
                          {"zep-pitch", "17"}},
                         IPP_QUALITY_NORMAL, "na_legal_8.5x14in"),
            "PageHeaders=true LineNumbers=false LeaveLastPage=true "
            "Overflow=pieces Pitch=17 print-quality=4 media=na_legal_8.5x14in");
  // A value that is not one of the choices is left out, as if not given.
  EXPECT_EQ(options_text({{"zep-pitch", "15"}, {"zep-overflow", "x y"}},
                         IPP_QUALITY_DRAFT, ""),
            "print-quality=3");
}

// What the job does not say, the printer's defaults (set on its web
// page) do.
TEST(PrinterAppOptionsTest, PrinterDefaultsFillWhatTheJobLeavesOut) {
  // The job says false where the printer's default says true, and the job wins. Page headers and
  // pitch are missing from the job, so they come from the defaults, the integer 12 as the text
  // "12".
  ipp_t* defaults = ippNew();
  ippAddBoolean(defaults, IPP_TAG_PRINTER, "zep-page-headers-default", 1);
  ippAddBoolean(defaults, IPP_TAG_PRINTER, "zep-line-numbers-default", 1);
  ippAddInteger(defaults, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                "zep-pitch-default", 12);
  pappl_pr_options_t options{};
  options.num_vendor = cupsAddOption("zep-line-numbers", "false", 0,
                                     &options.vendor);
  add_printer_defaults(defaults, &options);
  options.print_quality = IPP_QUALITY_NORMAL;
  EXPECT_EQ(filter_options_text(options),
            "PageHeaders=true LineNumbers=false Pitch=12 print-quality=4");
  // Count and array are read only now, since add_printer_defaults adds to both.
  cupsFreeOptions(options.num_vendor, options.vendor);
  ippDelete(defaults);
}

TEST(PrinterAppOptionsTest, UntypedDocumentsAreSniffed) {
  const struct {
    // A std::string with its own length, because one case begins with a NUL byte that would end a
    // C string at once.
    std::string bytes;
    const char* format;
  } cases[] = {
      {"Hello\r\n\tworld\f", "text/plain"},
      {"caf\xc3\xa9\n", "text/plain"},
      {"\x1b@\x1b" "E bold", kEscpFormat},
      {std::string("\x00\x01\x02", 3), nullptr},
      {"", "text/plain"},
  };
  for (const auto& c : cases) {
    const char* format = sniff_document(
        reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
        nullptr);
    // A null format means the bytes are neither text nor printer codes, as with the three control
    // bytes. An empty document still counts as text.
    if (c.format)
      EXPECT_STREQ(format, c.format) << c.bytes;
    else
      EXPECT_EQ(format, nullptr) << c.bytes;
  }
}

// The keys may be long or short and in any order. FX-850 has a driver of its own, while the other
// nine-pin models here share escp9.
TEST(PrinterAppOptionsTest, AutoaddClaimsEpsonNinePinPrinters) {
  const struct {
    const char* device_id;
    const char* driver;
  } cases[] = {
      {"MFG:EPSON;MDL:FX-850;CMD:ESCP;", "fx850"},
      {"MANUFACTURER:EPSON;MODEL:LX-300+;COMMAND SET:ESC/P;", "escp9"},
      {"MFG:EPSON;CMD:ESCP;MDL:FX-890;", "escp9"},
      {"MFG:EPSON;MDL:LQ-570;CMD:ESCP;", nullptr},  // 24 pins
      {"MFG:HP;MDL:LaserJet;CMD:PCL;", nullptr},
      {"MFG:EPSON;MDL:ET-2750;CMD:ESCPR1;", nullptr},  // an ink-jet
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The first two arguments are empty, so the device ID alone decides.
    const char* driver = autoadd_driver("", "", c.device_id, nullptr);
    if (c.driver)
      EXPECT_STREQ(driver, c.driver) << c.device_id;
    else
      EXPECT_EQ(driver, nullptr) << (c.device_id ? c.device_id : "(none)");
  }
}

}  // namespace
}  // namespace zep
