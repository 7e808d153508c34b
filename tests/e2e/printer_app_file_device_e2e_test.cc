// A printer on file:///DIR?ext=prn, a file a job: names too long for a
// file, and a directory that is not there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/printer_app_fixture.h"

namespace zep::testing {
namespace {

// The job's output goes to its name cut to fit a file name, and the
// printer goes on with the next job.
TEST_F(PrinterAppTest, AJobNameTooLongForAFileIsCut) {
  write_file(app_->path("a.txt").string(), "alpha\r\nbeta\r\n");
  const std::string name(255, 'n');
  int status = 0;
  std::string said = app_->ipptool(
      print_job_test(name, "text/plain", app_->path("a.txt"), ""), "", &status);
  ASSERT_EQ(status, 0) << said;
  wait_until_written(app_->out());
  const fs::path cut = app_->out() / (std::string(251, 'n') + ".prn");
  EXPECT_EQ(read_file(cut.string()),
            filter_listing(name, 1, "print-quality=4 media=na_letter_8.5x11in",
                           app_->path("a.txt")));
}

// Jobs of one name each get a file: the first the name, the next ones
// the name and a number; none overwrites another's (nor a file that was
// there before).
TEST_F(PrinterAppTest, JobsOfOneNameKeepTheirOwnFiles) {
  write_file((app_->out() / "report.prn").string(), "kept");
  std::vector<std::string> listings;
  for (const char* text : {"first\r\n", "second\r\n"}) {
    const fs::path file = app_->path(std::string(text, 5) + ".txt");
    write_file(file.string(), text);
    int status = 0;
    const std::string said = app_->ipptool(
        print_job_test("report", "text/plain", file, ""), "", &status);
    ASSERT_EQ(status, 0) << said;
    listings.push_back(filter_listing(
        "report", 1, "print-quality=4 media=na_letter_8.5x11in", file));
  }
  wait_until_written(app_->out());
  EXPECT_EQ(read_file((app_->out() / "report.prn").string()), "kept");
  EXPECT_EQ(read_file((app_->out() / "report-2.prn").string()), listings[0]);
  EXPECT_EQ(read_file((app_->out() / "report-3.prn").string()), listings[1]);
}

// The job waits with the printer stopped and offline; nothing is written
// in the missing directory's place.
TEST(FileDeviceTest, AMissingDirectoryStopsThePrinter) {
  const fs::path root =
      fs::temp_directory_path() / ("zep_app_nodir_" + std::to_string(getpid()));
  const fs::path missing = root / "out" / "gone";
  PrinterApp app(root, "file://" + missing.string() + "?ext=prn");
  ASSERT_TRUE(app.ready()) << app.log();
  write_file(app.path("a.txt").string(), "alpha\r\n");
  int status = 0;
  std::string said = app.ipptool(
      print_job_test("a", "text/plain", app.path("a.txt"), "", false), "",
      &status);
  ASSERT_EQ(status, 0) << said;
  said = app.ipptool(
      "{\n  NAME \"Stopped\"\n" + operation("Get-Printer-Attributes") +
          "  STATUS successful-ok\n  DELAY \"0.05,0.1\"\n"
          "  EXPECT printer-state-reasons WITH-VALUE offline "
          "REPEAT-NO-MATCH REPEAT-LIMIT 300\n  EXPECT printer-state "
          "WITH-VALUE 5\n}\n"
          "{\n  NAME \"Still queued\"\n" +
          operation("Get-Job-Attributes") +
          "  ATTR integer job-id 1\n  STATUS successful-ok\n"
          "  EXPECT job-state WITH-VALUE 3,5\n}\n",
      "", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_FALSE(fs::exists(missing)) << "the job became a file";
  // A server ending waits a while for its jobs to print: not for this one.
  said = app.ipptool("{\n  NAME \"Cancel-Job\"\n" + operation("Cancel-Job") +
                         "  ATTR integer job-id 1\n  STATUS successful-ok\n}\n",
                     "", &status);
  EXPECT_EQ(status, 0) << said;
}

}  // namespace
}  // namespace zep::testing
