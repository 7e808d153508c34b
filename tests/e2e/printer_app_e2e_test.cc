// zep-printer-app end to end: the server on a loopback port with its own
// directories, driven by ipptool, CUPS's own IPP Everywhere tests and a
// private CUPS scheduler; its printer is a file per job or a listener of
// ours, and what it prints is read back with zep-preview.

#include "e2e/ipp_everywhere.h"
#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

struct TextCase {
  const char* name;
  std::string job_name;
  std::string attributes;  // ipptool ATTR lines
  int copies;
  std::string filter_options;
  std::string format = "text/plain";
};

// A text job prints as zep-filter lists the same document with the same
// options through a CUPS queue.
TEST_F(PrinterAppTest, TextJobsListAsTheFilterDoes) {
  std::string lines;
  for (int i = 1; i <= 130; ++i)
    lines +=
        "line " + std::to_string(i) + " " + std::string(i % 97, 'x') + "\r\n";
  write_file(app_->path("doc.txt").string(), lines);
  write_file(app_->path("utf8.txt").string(),
             "caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x93 5 \xe2\x82\xac\r\n"
             "cafe\xcc\x81 na\xcc\x88ve \xc3\x9c"
             "bersicht\r\n");
  const std::string letter = " media=na_letter_8.5x11in";
  const TextCase cases[] = {
      {"defaults", "doc.txt", "", 1, "print-quality=4" + letter},
      {"headers_numbers_draft", "doc.txt",
       "  ATTR boolean zep-page-headers true\n"
       "  ATTR boolean zep-line-numbers true\n"
       "  ATTR enum print-quality 3\n",
       1, "PageHeaders=true LineNumbers=true print-quality=3" + letter},
      {"utf8_title_and_text",
       "\xc3\x9c"
       "bersicht M\xc3\xa4rz.txt",
       "  ATTR boolean zep-page-headers true\n", 1,
       "PageHeaders=true print-quality=4" + letter},
      {"a4_pitch_truncated_last_page_left_in", "doc.txt",
       "  ATTR boolean zep-leave-last-page true\n"
       "  ATTR integer zep-pitch 17\n"
       "  ATTR keyword zep-overflow truncate\n"
       "  ATTR keyword media iso_a4_210x297mm\n",
       1,
       "LeaveLastPage=true Overflow=truncate Pitch=17 print-quality=4 "
       "media=iso_a4_210x297mm"},
      {"pieces_high_quality_two_copies", "doc.txt",
       "  ATTR keyword zep-overflow pieces\n"
       "  ATTR enum print-quality 5\n"
       "  ATTR integer copies 2\n",
       2, "Overflow=pieces print-quality=4" + letter},
      {"untyped_text_is_sniffed", "doc.txt", "", 1, "print-quality=4" + letter,
       "application/octet-stream"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = app_->path(
        std::string(c.name).starts_with("utf8") ? "utf8.txt" : "doc.txt");
    const std::string printed =
        print(c.job_name, c.format, document, c.attributes);
    EXPECT_EQ(printed,
              filter_listing(c.job_name, c.copies, c.filter_options, document));
  }
}

// Raster pages print as bit images at the resolution print-quality picks,
// framed by the reset, and look like the page sent.
TEST_F(PrinterAppTest, RasterPagesPrintAtTheQualitysResolution) {
  write_pwg(app_->path("page.pwg"), 240, test_page);
  const struct {
    int quality;
    char mode;     // of ESC * m
    bool one_way;  // ESC U 1, for the interleaved passes
  } cases[] = {{3, 0, false}, {4, 1, false}, {5, 3, true}};
  const DarknessMap source = darkness_of_paint(test_page, 0.5, 22, 17);
  for (const auto& c : cases) {
    SCOPED_TRACE("print-quality " + std::to_string(c.quality));
    const std::string printed =
        print("page", "image/pwg-raster", app_->path("page.pwg"),
              "  ATTR enum print-quality " + std::to_string(c.quality) + "\n");
    ASSERT_TRUE(
        printed.starts_with(std::string("\x1b@\x1b"
                                        "C\x42",
                                        5)));
    EXPECT_TRUE(printed.ends_with("\f\x1b@"));
    EXPECT_EQ(printed.find("\x1bU\x01") != std::string::npos, c.one_way);
    for (std::size_t at = 0;
         (at = printed.find("\x1b*", at)) != std::string::npos; at += 2)
      ASSERT_EQ(printed[at + 2], c.mode) << "at byte " << at;
    expect_looks_like(preview_darkness(printed, app_->path(""), 0.5), source,
                      0.2);
  }
}

// A picture is fitted to the page, its shape kept: 400 by 300 pixels fill
// the 8-inch line and 6 inches of the form, centred down it.
TEST_F(PrinterAppTest, PicturesAreFittedToThePage) {
  write_png(app_->path("half.png"));
  write_jpeg(app_->path("half.jpg"));
  const Paint placed = [](double x, double y) {
    if (x < 0.25 || x >= 8.25 || y < 2.5 || y >= 8.5)
      return 255;
    return half_black(static_cast<int>((x - 0.25) * 50), 0);
  };
  // From 2.5 in down, where the picture's black is at row 2, column 2.
  DarknessMap source = darkness_of_paint(placed, 0.5, 22, 17);
  source.erase(source.begin(), source.begin() + 5);
  for (const auto& [file, format] :
       {std::pair{"half.png", "image/png"}, {"half.jpg", "image/jpeg"}}) {
    SCOPED_TRACE(file);
    const std::string printed = print(file, format, app_->path(file), "");
    DarknessMap drawn = preview_darkness(printed, app_->path(""), 0.5);
    ASSERT_GT(drawn.size(), 5u);
    for (int row = 0; row < 5; ++row)
      for (double ink : drawn[row])
        EXPECT_LT(ink, 0.05) << "above the picture, in row " << row;
    drawn.erase(drawn.begin(), drawn.begin() + 5);
    expect_looks_like(drawn, source, 0.2);
  }
}

// CUPS's own IPP Everywhere tests pass but for what PAPPL 1.3 cannot give:
// overrides-supported. A job held with job-hold-until says why.
TEST_F(PrinterAppTest, PassesCupsIppEverywhereTests) {
  expect_everywhere_suite_passes(*app_);
}

// A server that cannot start as asked says why on standard error, and
// exits 1: a setting it does not know, a driver it does not have, a port
// taken (then PAPPL's main loop adds that it made no server).
TEST(PrinterAppServerTest, ASettingThatCannotBeMetIsAnError) {
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_bad_" + std::to_string(getpid()));
  fs::create_directories(root);
  int taken = 0;
  const int listening = bound_socket(&taken);
  ASSERT_EQ(listen(listening, 1), 0);
  const std::string app = std::string(ZEP_PRINTER_APP_BINARY) +
                          " server -o state-file=" + (root / "state").string() +
                          " -o log-file=" + (root / "log").string() + " ";
  const struct {
    std::string options;
    std::string error;
  } cases[] = {
      {"-o colour=red", "zep-printer-app: unknown server setting 'colour'\n"},
      {"-o printer-name=fx -o device-uri=file:///tmp -o driver=lq570",
       "zep-printer-app: no driver 'lq570': the drivers are fx850, escp9 "
       "and escp2-24\n"},
      {"-o listen-hostname=127.0.0.1 -o server-port=" + std::to_string(taken),
       "zep-printer-app: cannot listen on 127.0.0.1 port " +
           std::to_string(taken) +
           ": Address already in use\n"
           "zep-printer-app: Failed to create a system.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    int status = 0;
    EXPECT_EQ(
        command_output("HOME=" + root.string() + " TMPDIR=" + root.string() +
                           " " + app + c.options + " 2>&1 >/dev/null",
                       &status),
        c.error);
    EXPECT_EQ(status, 1);
  }
  close(listening);
  fs::remove_all(root);
}

// A printer on the network, as a listener of ours: slow, or not there.
class NetworkPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("zep_app_net_" + std::to_string(getpid()));
  }

  fs::path root_;
};

// Cancelled while printing: the listing stops at its next block, and the
// printer gets the reset, so that it is left as it was; nothing after.
TEST_F(NetworkPrinterTest, ACancelledJobStopsWithTheReset) {
  // A printer slower than the listing, so that the job is still being
  // sent when it is cancelled, whatever the sockets buffer.
  JobListener printer(0, std::chrono::milliseconds(20), 65536);
  PrinterApp app(root_, "socket://127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(app.ready()) << app.log();
  std::string text;
  for (int line = 0; line < 800000; ++line)
    text += "line " + std::to_string(line) + " of a long log\r\n";
  write_file(app.path("long.txt").string(), text);
  int status = 0;
  std::string said = app.ipptool(
      print_job_test("long.txt", "text/plain", app.path("long.txt"), "", false),
      "", &status);
  ASSERT_EQ(status, 0) << said;
  ASSERT_TRUE(printer.receiving(16384, std::chrono::seconds(30)));
  said = app.ipptool("{\n  NAME \"Cancel-Job\"\n" + operation("Cancel-Job") +
                         "  ATTR integer job-id 1\n  STATUS successful-ok\n}\n"
                         "{\n  NAME \"Until cancelled\"\n" +
                         operation("Get-Job-Attributes") +
                         "  ATTR integer job-id 1\n  STATUS successful-ok\n"
                         "  EXPECT job-state WITH-VALUE 7 REPEAT-NO-MATCH "
                         "REPEAT-LIMIT 120\n}\n",
                     "", &status);
  EXPECT_EQ(status, 0) << said << app.log();
  std::vector<std::string> jobs = printer.jobs(1, std::chrono::seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  const std::string whole =
      filter_listing("long.txt", 1, "print-quality=4 media=na_letter_8.5x11in",
                     app.path("long.txt"));
  EXPECT_LT(jobs[0].size(), whole.size() / 2);
  EXPECT_TRUE(jobs[0].ends_with(kReset)) << jobs[0].substr(jobs[0].size() - 40);
  EXPECT_TRUE(whole.starts_with(jobs[0].substr(0, 4096)));
}

// A printer that is off: the job waits, the printer says it is stopped
// and offline, and once the printer is there the job prints whole and the
// reason goes.
TEST_F(NetworkPrinterTest, AJobWaitsForAPrinterThatIsOff) {
  const int port = closed_port();
  PrinterApp app(root_, "socket://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(app.ready()) << app.log();
  write_file(app.path("a.txt").string(), "alpha\r\nbeta\r\n");
  int status = 0;
  std::string said = app.ipptool(
      print_job_test("a.txt", "text/plain", app.path("a.txt"), "", false), "",
      &status);
  ASSERT_EQ(status, 0) << said;
  std::this_thread::sleep_for(std::chrono::seconds(3));
  said = app.ipptool(
      "{\n  NAME \"Still queued\"\n" + operation("Get-Job-Attributes") +
          "  ATTR integer job-id 1\n  STATUS successful-ok\n"
          "  EXPECT job-state WITH-VALUE 3,4,5\n}\n"
          "{\n  NAME \"Printer stopped\"\n" +
          operation("Get-Printer-Attributes") +
          "  STATUS successful-ok\n  EXPECT printer-state WITH-VALUE 5\n"
          "  EXPECT printer-state-reasons WITH-VALUE offline\n}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  JobListener printer(port);
  std::vector<std::string> jobs = printer.jobs(1, std::chrono::seconds(30));
  ASSERT_EQ(jobs.size(), 1u) << app.log();
  EXPECT_EQ(jobs[0], filter_listing("a.txt", 1,
                                    "print-quality=4 media=na_letter_8.5x11in",
                                    app.path("a.txt")));
  said =
      app.ipptool("{\n  NAME \"Back\"\n" + operation("Get-Printer-Attributes") +
                      "  STATUS successful-ok\n  DELAY \"0.05,0.1\"\n"
                      "  EXPECT printer-state-reasons WITH-VALUE none "
                      "REPEAT-NO-MATCH REPEAT-LIMIT 100\n}\n",
                  "", &status);
  EXPECT_EQ(status, 0) << said;
}

// Through a CUPS queue made with `lpadmin -m everywhere`, as any computer
// on the network would add the printer: a PDF prints as the page looks,
// and a raw text job as ZEP's listing.
TEST_F(PrinterAppTest, ACupsEverywhereQueuePrintsThroughIt) {
  if (!fs::exists(kCupsd) || geteuid() != 0)
    GTEST_SKIP() << "needs root and cupsd";
  PrivateCupsd cupsd(fs::temp_directory_path() /
                     ("zep_cupsd_app_" + std::to_string(getpid())));
  ASSERT_EQ(cupsd.add_everywhere_queue("zepapp", app_->uri()), "");
  int status = 0;
  write_pdf(app_->path("blocks.pdf"), test_page);
  write_file(app_->path("raw.txt").string(), "alpha\r\nbeta\r\n");

  const auto lp_and_wait = [&](const std::string& arguments) {
    std::string said = cupsd.client("lp -d zepapp " + arguments, &status);
    EXPECT_EQ(status, 0) << said;
    for (int i = 0; i < 600; ++i) {
      said = cupsd.client("lpstat -o zepapp", &status);
      if (said.empty() && !fs::is_empty(app_->out()))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return take_output(app_->out());
  };
  // The queue sends the PDF as it is, the printer listing PDF.
  const auto pdf_jobs = [] {
    const std::string log = app_->log();
    const std::string line = "format \"application/pdf\"";
    int count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos;
         at = log.find(line, at + 1))
      ++count;
    return count;
  };
  const int pdf_jobs_before = pdf_jobs();
  const std::string page = lp_and_wait(app_->path("blocks.pdf").string());
  ASSERT_TRUE(page.starts_with("\x1b@"))
      << read_file((cupsd.root() / "log/error_log").string()) << app_->log();
  EXPECT_EQ(pdf_jobs(), pdf_jobs_before + 1);
  expect_looks_like(preview_darkness(page, app_->path(""), 0.5),
                    darkness_of_paint(test_page, 0.5, 22, 17), 0.2);

  const std::string raw =
      lp_and_wait("-o raw -t raw.txt " + app_->path("raw.txt").string());
  EXPECT_EQ(raw, filter_listing("raw.txt", 1,
                                "print-quality=4 media=na_letter_8.5x11in",
                                app_->path("raw.txt")));

  // The queue passes on only the standard attributes: the listing's
  // settings reach its jobs as the printer's defaults.
  EXPECT_EQ(lp_and_wait("-o raw -o zep-page-headers=true -t raw.txt " +
                        app_->path("raw.txt").string()),
            raw);
  const auto set_headers_default = [&](const char* value) {
    const std::string said = app_->ipptool(
        "{\n" + operation("Set-Printer-Attributes") +
            "  GROUP printer-attributes-tag\n"
            "  ATTR boolean zep-page-headers-default " +
            value + "\n  STATUS successful-ok\n}\n",
        "", &status);
    EXPECT_EQ(status, 0) << said;
  };
  set_headers_default("true");
  const std::string headed =
      lp_and_wait("-o raw -t raw.txt " + app_->path("raw.txt").string());
  set_headers_default("false");
  EXPECT_EQ(headed,
            filter_listing("raw.txt", 1,
                           "PageHeaders=true print-quality=4 "
                           "media=na_letter_8.5x11in",
                           app_->path("raw.txt")));
}

// The web page in Debian's Chromium, driven by Playwright: the printer's
// page loads, its printing defaults show the listing's settings, and
// saving them through the form changes the next job's bytes.
TEST_F(NetworkPrinterTest, PrintingDefaultsSavedInTheBrowserChangeTheNextJob) {
  const fs::path script = ZEP_BROWSER_TESTS_DIR "/printing_defaults.mjs";
  if (!fs::exists("/usr/bin/chromium") || !fs::exists("/usr/bin/node") ||
      !fs::exists(ZEP_BROWSER_TESTS_DIR "/node_modules/playwright-core"))
    GTEST_SKIP() << "needs chromium, node and playwright-core "
                    "(npm ci --prefix tests/browser)";
  const fs::path out = root_ / "out";
  PrinterApp app(root_, "file://" + out.string() + "?ext=prn");
  ASSERT_TRUE(app.ready()) << app.log();
  write_file(app.path("a.txt").string(), "alpha\r\nbeta\r\n");
  const auto print = [&] {
    int status = 0;
    std::string said = app.ipptool(
        print_job_test("a.txt", "text/plain", app.path("a.txt"), ""), "",
        &status);
    EXPECT_EQ(status, 0) << said;
    return take_output(out);
  };
  const std::string letter = " media=na_letter_8.5x11in";
  EXPECT_EQ(print(), filter_listing("a.txt", 1, "print-quality=4" + letter,
                                    app.path("a.txt")));
  int status = 0;
  const std::string said = command_output(
      "HOME=" + (root_ / "home").string() + " node " + script.string() +
          " http://localhost:" + std::to_string(app.port()) +
          "/fx/printing 2>&1",
      &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(print(),
            filter_listing("a.txt", 1,
                           "PageHeaders=true Pitch=17 print-quality=4" + letter,
                           app.path("a.txt")));
}

}  // namespace
}  // namespace zep::testing
