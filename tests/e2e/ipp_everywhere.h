// CUPS's own IPP Everywhere test suite, run by ipptool against a printer
// of the printer application's.
#ifndef ZEP_TESTS_E2E_IPP_EVERYWHERE_H_
#define ZEP_TESTS_E2E_IPP_EVERYWHERE_H_

#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {

// A one-page 8-bit gray PWG raster of the test page's blocks, `media`
// (a PWG size name) at `dpi`: a PWG sample document's stand-in.
inline void write_sample_pwg(const fs::path& file, const char* media, int dpi) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG(media), "sgray_8", dpi, dpi,
                          "one-sided", "normal");
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    for (unsigned x = 0; x < header.cupsWidth; ++x)
      row[x] = static_cast<unsigned char>(
          test_page(double(x) / dpi, double(y) / dpi));
    cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  close(fd);
}

// CUPS's own IPP Everywhere tests pass on `app`'s printer but for what
// PAPPL 1.3 cannot give: overrides-supported. A job held with
// job-hold-until says why. The printer takes the PWG samples' 8-bit gray
// pages at `sample_dpis`.
inline void expect_everywhere_suite_passes(
    const PrinterApp& app, const std::vector<int>& sample_dpis = {}) {
  const fs::path suite = app.path("everywhere");
  fs::create_directories(suite);
  for (const auto& entry : fs::directory_iterator("/usr/share/cups/ipptool"))
    if (entry.path().extension() == ".test")
      fs::copy_file(entry.path(), suite / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  // ipptool stops reading a file at the first document it cannot open:
  // the documents ipp-1.1.test prints are real, and the PWG samples the
  // printer takes; the rest (which its resolutions skip) empty.
  std::istringstream names(read_file((suite / "ipp-everywhere.test").string()));
  for (std::string word; names >> word;) {
    if (!word.starts_with("pwg-raster-samples") || fs::exists(suite / word))
      continue;
    fs::create_directories((suite / word).parent_path());
    write_file((suite / word).string(), "");
    for (int dpi : sample_dpis) {
      std::string at = "-";
      at.append(std::to_string(dpi)).append("dpi/sgray-8/");
      if (word.find(at) == std::string::npos)
        continue;
      const char* media =
          word.find("4x6") != std::string::npos   ? "na_index-4x6_4x6in"
          : word.find("-a4") != std::string::npos ? "iso_a4_210x297mm"
                                                  : "na_letter_8.5x11in";
      write_sample_pwg(suite / word, media, dpi);
    }
  }
  int status = 0;
  write_jpeg(suite / "color.jpg");
  fs::copy_file(suite / "color.jpg", suite / "gray.jpg");
  for (const char* name : {"document-a4.pdf", "document-letter.pdf"})
    write_pdf(suite / name, test_page);
  for (const char* name : {"document-a4.ps", "document-letter.ps"})
    write_file((suite / name).string(), "%!PS-Adobe-3.0\nshowpage\n");
  write_file((suite / "testfile.txt").string(), "Hello from ipptool\r\n");

  const std::string said = command_output(
      "cd " + suite.string() + " && ipptool -I -T 60 -t -f testfile.txt " +
          app.uri() + " ipp-everywhere.test 2>&1",
      &status);
  std::istringstream lines(said);
  std::vector<std::string> failed, expected;
  bool in_failure = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("[FAIL]") != std::string::npos) {
      failed.push_back(line.substr(
          0, line.find_last_not_of(" ", line.find("[FAIL]") - 1) + 1));
      in_failure = true;
    } else if (line.find("[PASS]") != std::string::npos ||
               line.find("[SKIP]") != std::string::npos) {
      in_failure = false;
    } else if (in_failure && line.find("EXPECTED:") != std::string::npos) {
      expected.push_back(line.substr(line.find("EXPECTED:") + 10));
    }
  }
  // The suite ran through: the operations, the JPEG prints, the hold and
  // the release.
  for (const char* test :
       {"RFC 8011 section 4.2.1: Print-Job Operation", "Create-Job Operation",
        "Print-Job with Color JPEG on US Letter",
        "Print-Job with job-hold-until", "Release-Job"})
    EXPECT_NE(said.find(test), std::string::npos) << test << "\n" << said;
  for (const std::string& test : failed)
    EXPECT_TRUE(test.ends_with("Required Operations and Attributes"))
        << test << "\n"
        << said;
  for (const std::string& what : expected)
    EXPECT_EQ(what, "overrides-supported") << said;
}

}  // namespace zep::testing

#endif  // ZEP_TESTS_E2E_IPP_EVERYWHERE_H_
