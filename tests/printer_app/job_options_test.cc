// How a printer application job's attributes reach the listing, what an
// untyped document is taken for, and which printers autoadd claims.

#include "filter/job_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "printer_app/drivers.h"
#include "printer_app/text_job.h"
#include "printer_app/vendor_options.h"

namespace zep {
namespace {

using Vendor = std::vector<std::pair<const char*, const char*>>;

pappl_pr_options_t print_options(const Vendor& vendor, ipp_quality_t quality,
                                 int length_mm, int copies) {
  pappl_pr_options_t options{};
  for (const auto& [name, value] : vendor)
    options.num_vendor =
        cupsAddOption(name, value, options.num_vendor, &options.vendor);
  options.print_quality = quality;
  options.copies = copies;
  options.media.size_length = length_mm * 100;
  std::snprintf(options.media.size_name, sizeof options.media.size_name,
                "custom_%dmm", length_mm);
  return options;
}

// A job's attributes reach the listing as the CUPS filter's options of the
// same meaning do: the same settings, and a warning for a value the
// listing cannot take.
TEST(PrinterAppOptionsTest, JobAttributesBecomeTheListingsSettings) {
  const struct {
    Vendor vendor;
    ipp_quality_t quality;
    int length_mm;
    int copies;
    const char* filter_options;  // what a CUPS queue's job would say
    int warnings;
  } cases[] = {
      {{},
       IPP_QUALITY_DRAFT,
       279,
       1,
       "print-quality=3 media=na_letter_8.5x11in",
       0},
      {{},
       IPP_QUALITY_HIGH,
       297,
       2,
       "print-quality=4 media=iso_a4_210x297mm",
       0},
      {{{"zep-page-headers", "true"},
        {"zep-line-numbers", "false"},
        {"zep-leave-last-page", "true"},
        {"zep-overflow", "pieces"},
        {"zep-pitch", "17"}},
       IPP_QUALITY_NORMAL,
       356,
       3,
       "PageHeaders=true LineNumbers=false LeaveLastPage=true "
       "Overflow=pieces Pitch=17 print-quality=4 media=na_legal_8.5x14in",
       0},
      {{{"zep-overflow", "truncate"}, {"zep-pitch", "20"}},
       IPP_QUALITY_NORMAL,
       305,
       1,
       "Overflow=truncate Pitch=20 print-quality=4 media=Custom.8.5x12in",
       0},
      // Values that are not among the choices are as if not given.
      {{{"zep-pitch", "15"}, {"zep-overflow", "x y"}},
       IPP_QUALITY_DRAFT,
       279,
       1,
       "print-quality=3",
       2},
      // A form longer than ESC C can set keeps the one before.
      {{}, IPP_QUALITY_NORMAL, 600, 0, "print-quality=4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter_options);
    pappl_pr_options_t options =
        print_options(c.vendor, c.quality, c.length_mm, c.copies);
    std::vector<std::string> warnings;
    const JobOptions typed = job_options_of(options, &warnings);
    cupsFreeOptions(options.num_vendor, options.vendor);
    JobOptions parsed;
    std::vector<std::string> filter_warnings;
    ASSERT_TRUE(parse_job_options(std::to_string(std::max(1, c.copies)),
                                  c.filter_options, &parsed, &filter_warnings)
                    .ok());
    const ListingOptions& got = typed.listing;
    const ListingOptions& want = parsed.listing;
    EXPECT_EQ(got.page_headers, want.page_headers);
    EXPECT_EQ(got.line_numbers, want.line_numbers);
    EXPECT_EQ(got.no_final_eject, want.no_final_eject);
    EXPECT_EQ(got.overflow, want.overflow);
    EXPECT_EQ(got.pitch, want.pitch);
    EXPECT_EQ(got.nlq, want.nlq);
    EXPECT_EQ(got.form_lines, want.form_lines);
    EXPECT_EQ(got.page_length, want.page_length);
    EXPECT_EQ(typed.copies, parsed.copies);
    EXPECT_EQ(typed.encoding, parsed.encoding);
    EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings);
  }
}

// What the job does not say, the printer's defaults (set on its web
// page) do.
TEST(PrinterAppOptionsTest, PrinterDefaultsFillWhatTheJobLeavesOut) {
  ipp_t* defaults = ippNew();
  ippAddBoolean(defaults, IPP_TAG_PRINTER, "zep-page-headers-default", 1);
  ippAddBoolean(defaults, IPP_TAG_PRINTER, "zep-line-numbers-default", 1);
  ippAddInteger(defaults, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "zep-pitch-default",
                17);
  pappl_pr_options_t options = print_options({{"zep-line-numbers", "false"}},
                                             IPP_QUALITY_NORMAL, 279, 1);
  add_printer_defaults(defaults, &options);
  std::vector<std::string> warnings;
  const JobOptions typed = job_options_of(options, &warnings);
  EXPECT_TRUE(typed.listing.page_headers);
  EXPECT_FALSE(typed.listing.line_numbers);
  EXPECT_EQ(typed.listing.pitch, Pitch::condensed_pica);
  EXPECT_TRUE(warnings.empty());
  cupsFreeOptions(options.num_vendor, options.vendor);
  ippDelete(defaults);
}

TEST(PrinterAppOptionsTest, UntypedDocumentsAreSniffed) {
  const struct {
    std::string bytes;
    const char* format;
  } cases[] = {
      {"Hello\r\n\tworld\f", "text/plain"},
      {"caf\xc3\xa9\n", "text/plain"},
      {"\x1b@\x1b"
       "E bold",
       kEscpFormat},
      {std::string("\x00\x01\x02", 3), nullptr},
      {"", "text/plain"},
      // A driver's stream: graphics data holds any byte after its command.
      {std::string("\r\n\x1b@\x1b*\x01\x02\x00\x00\x1f", 11), kEscpFormat},
      {"Total\x1b"
       "E 12\x1b"
       "F\r\n",
       kEscpFormat},
      // Pictures and binary data that hold an ESC are not printer codes.
      {std::string("\xff\xd8\xff\xdb\x00\x43\x1b\x02\x03", 9), nullptr},
      {std::string("PK\x03\x04\x1b\x00", 6), nullptr},
      {std::string("text \x1b\x01 more", 12), nullptr},
  };
  for (const auto& c : cases) {
    const char* format =
        sniff_document(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                       c.bytes.size(), nullptr);
    if (c.format)
      EXPECT_STREQ(format, c.format) << c.bytes;
    else
      EXPECT_EQ(format, nullptr) << c.bytes;
  }
}

// 9-pin ids keep their drivers; a 24-pin printer is told by its model's
// family or by ESC/P 2 among its command sets, not by ESC/P alone, nor by
// the ink-jets' ESC/P 2 (ESCPL2) or raster language.
TEST(PrinterAppOptionsTest, AutoaddClaimsEpsonDotMatrixPrinters) {
  const struct {
    const char* device_id;
    const char* driver;
  } cases[] = {
      {"MFG:EPSON;MDL:FX-850;CMD:ESCP;", "fx850"},
      {"MANUFACTURER:EPSON;MODEL:LX-300+;COMMAND SET:ESC/P;", "escp9"},
      {"MFG:EPSON;CMD:ESCP;MDL:FX-890;", "escp9"},
      {"MFG:EPSON;MDL:FX-890;CMD:ESCP,ESCP2;", "escp9"},
      {"MFG:EPSON;MDL:LQ-570;CMD:ESCP;", "escp2-24"},
      {"MFG:EPSON;CMD:ESCP2,BDC;MDL:LQ-590II;", "escp2-24"},
      {"MANUFACTURER:EPSON;MODEL:DLQ-3500;COMMAND SET:ESC/P2;", "escp2-24"},
      {"MFG:EPSON;MDL:SQ-2550;CMD:ESCP;", "escp2-24"},
      {"MFG:EPSON;MDL:PLQ-22;CMD:BDC, ESC/P 2;", "escp2-24"},
      {"MFG:EPSON;MDL:Printer;CMD:ESCP;", nullptr},
      {"MFG:HP;MDL:LaserJet;CMD:PCL;", nullptr},
      {"MFG:HP;MDL:LQ-500;CMD:ESCP2;", nullptr},
      {"MFG:EPSON;MDL:ET-2750;CMD:ESCPR1;", nullptr},  // an ink-jet
      {"MFG:EPSON;MDL:Stylus C88;CMD:ESCPL2,BDC,D4,D4PX;", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const char* driver = autoadd_driver("", "", c.device_id, nullptr);
    if (c.driver)
      EXPECT_STREQ(driver, c.driver) << c.device_id;
    else
      EXPECT_EQ(driver, nullptr) << (c.device_id ? c.device_id : "(none)");
  }
}

}  // namespace
}  // namespace zep
