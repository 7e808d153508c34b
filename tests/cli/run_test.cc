/*
 * Runs the whole program against a fake platform held in memory and compares exit status, console
 * text and the exact printer bytes. Most tests go through run_with, which prepares the files, lets
 * the test inject a failure, then parses, opens and runs in the order a real run needs. The
 * interrupt tests build the same chain by hand, because they look at the fake printer's own
 * counters and flags afterwards.
 */
#include "cli/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "printer/escp.h"
#include "util/version.h"

namespace zep {
namespace {

using testing::FakeFile;
using testing::FakePlatform;

const std::string kBanner =
    "ZEP - Text file print utility for Epson FX-850\n"
    "Version 1.21     Nov 11, 1990\n"
    "Copyright (c) 2026 the ZEP authors; MIT License.\n";
const std::string kUsage =
    "USAGE: zep <filename(s)> <option(s)>\n"
    "                  -h   header on each page\n"
    "                  -n   add line numbers\n"
    "                  -q   near letter quality";
// The expected bytes are built from the printer module's own constants, so these tests check which
// sequences are sent and in what order, not the codes inside them.
const std::string kSetup(escp::kSetupDraft);
const std::string kSetupNlq(escp::kSetupNlq);
const std::string kReset(escp::kReset);

// The line is joined here, but the program writes it in two parts: up to the dots before the
// file's text, and "Done." after it. An interrupted file therefore shows only the first part.
std::string done(const std::string& name) {
  return "Printing file: " + name + " . . . Done.\n";
}

struct RunOutcome {
  int status;
  std::string messages, errors, outputs, printer;
  // One number for each console message, followed by a comma: how many bytes the printer had
  // received by then.
  std::string printer_bytes_at_each_message;
  int opens;
};

// A fake file system of A.TXT ("a\n") and B.TXT ("b"); `setup` may change
// it before the run.
template <typename Setup>
RunOutcome run_with(const std::vector<std::string>& args, Setup setup) {
  FakePlatform platform;
  platform.files["A.TXT"] = FakeFile{"a\r\n"};
  platform.files["B.TXT"] = FakeFile{"b"};
  StopRequest stop;
  // Runs before the destination is made, so a failure set here is already in force when the
  // printer is opened.
  setup(platform, stop);
  CommandLine line = parse_command_line(args);
  // Declared before the stream that refers to it, so it is destroyed after the stream.
  std::unique_ptr<PrinterDestination> destination =
      platform.make_destination({}, line.files);
  PrinterStream printer(*destination);
  ListingContext context{printer, platform, stop};
  int status = run(line, context);
  const testing::MemoryConsole& console = platform.memory_console();
  // These values fill RunOutcome by position. Several neighbours are strings, so a swapped pair
  // would still compile and mix up the results.
  return {status,          console.messages,
          console.errors,  console.outputs,
          platform.printer.bytes, console.printer_bytes_at_each_message,
          platform.printer.opens};
}

RunOutcome run_args(const std::vector<std::string>& args) {
  return run_with(args, [](FakePlatform&, StopRequest&) {});
}

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string messages, errors, printer;
};

TEST(Run, Table) {
  // One file gives setup, text, reset and a form feed. The carriage return of "a\r\n" is dropped,
  // and B.TXT gets no newline added to its "b". With -l the form feed is left out.
  const std::string a = kSetup + "a\n" + kReset + "\f";
  const std::string b = kSetup + "b" + kReset + "\f";
  const RunCase cases[] = {
      {"no_arguments", {}, 0, kBanner, kUsage, ""},
      {"only_options", {"-h", "-q"}, 0, kBanner, "", ""},
      {"one_file", {"A.TXT"}, 0, kBanner + done("A.TXT"), "", a},
      {"two_files_in_order", {"B.TXT", "A.TXT"}, 0,
       kBanner + done("B.TXT") + done("A.TXT"), "", b + a},
      {"options_for_every_file", {"A.TXT", "B.TXT", "-q", "-l"}, 0,
       kBanner + done("A.TXT") + done("B.TXT"), "",
       kSetupNlq + "a\n" + kReset + kSetupNlq + "b" + kReset},
      {"missing_last", {"A.TXT", "GONE"}, 1, kBanner + done("A.TXT"),
       "Cannot open input file: GONE", a},
      // Unlike the DOS program, any failure counts, not only the last.
      {"missing_first", {"GONE", "A.TXT"}, 1, kBanner + done("A.TXT"),
       "Cannot open input file: GONE", a},
      {"failures_run_together", {"X", "Y"}, 1, kBanner,
       "Cannot open input file: XCannot open input file: Y", ""},
      {"dash_before_a_file_is_a_file", {"-h", "A.TXT"}, 1,
       kBanner + done("A.TXT"), "Cannot open input file: -h", a},
      {"unknown_option_ignored", {"A.TXT", "-x", "-n"}, 0,
       kBanner + done("A.TXT"), "", kSetup + "    1:  a\n" + kReset + "\f"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome out = run_args(c.args);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.messages, c.messages);
    EXPECT_EQ(out.errors, c.errors);
    EXPECT_EQ(out.outputs, "");
    EXPECT_EQ(out.printer, c.printer);
    // The printer is opened once for the whole run, even for two files, and not at all when no
    // file could be read.
    EXPECT_EQ(out.opens, c.printer.empty() ? 0 : 1);
  }
}

TEST(Run, HelpAndVersionOnStandardOutputWithoutBanner) {
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    RunOutcome out = run_args({arg});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.messages, "");
    EXPECT_EQ(out.errors, "");
    EXPECT_EQ(out.opens, 0);
    if (std::string(arg) == "--version") {
      EXPECT_EQ(out.outputs, "zep " ZEP_VERSION "\n");
    } else {
      EXPECT_TRUE(out.outputs.starts_with("USAGE: zep <filename(s)> "
                                          "<option(s)>\n"));
      for (const char* part : {"-l", "ZEP_PRINTER", "Exit status"})
        EXPECT_NE(out.outputs.find(part), std::string::npos) << part;
    }
  }
}

TEST(Run, ConsoleNeverOvertakesThePrinter) {
  RunOutcome out = run_args({"A.TXT", "GONE", "B.TXT"});
  // Banner lines before anything is printed; then each message waits for
  // the printer bytes written before it.
  const std::size_t a_end = kSetup.size() + 2;
  const std::size_t a_job = a_end + kReset.size() + 1;
  const std::size_t b_start = a_job + kSetup.size();
  // After the banner's three zeros come A.TXT's start, its "Done.", the error for GONE, B.TXT's
  // start and its "Done." one byte later, since B.TXT is only "b".
  EXPECT_EQ(out.printer_bytes_at_each_message,
            "0,0,0," + std::to_string(kSetup.size()) + "," +
                std::to_string(a_end) + "," + std::to_string(a_job) + "," +
                std::to_string(b_start) + "," + std::to_string(b_start + 1) +
                ",");
}

TEST(Run, PrinterFailureStopsTheRun) {
  RunOutcome out = run_with({"A.TXT", "B.TXT"},
                            [](FakePlatform& platform, StopRequest&) {
                              platform.printer.fail_after_bytes = 4;
                            });
  EXPECT_EQ(out.status, 1);
  // The "Printing file" message waits for the setup bytes, and only 4 of those get through, so
  // nothing follows the banner. B.TXT is not tried either.
  EXPECT_EQ(out.messages, kBanner);
  EXPECT_EQ(out.errors, "Cannot write to printer: No space left on device\n");
  EXPECT_EQ(out.printer, kSetup.substr(0, 4));

  out = run_with({"A.TXT"}, [](FakePlatform& platform, StopRequest&) {
    platform.printer.fail_open = true;
  });
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "Cannot open printer: mem: cannot\n");
}

TEST(Run, InterruptFinishesAFileAndCancelsACommand) {
  std::string big;
  // This makes about 209,000 bytes, so a stop at byte 1000 falls well inside the file.
  for (int i = 0; i < 20000; ++i)
    big += "line " + std::to_string(i) + "\n";
  for (bool finishes : {true, false}) {
    SCOPED_TRACE(finishes ? "file or device" : "command or spooler");
    FakePlatform platform;
    platform.files["BIG.TXT"] = FakeFile{big, 4096};
    StopRequest stop;
    // The stop comes while the first block is being written.
    platform.printer.fail_after_bytes = 1000;
    // With this pointer set, reaching 1000 bytes raises the stop request instead of a write error,
    // which is why no printer error is expected below.
    platform.printer.stop_after_bytes = &stop;
    platform.printer.finishes = finishes;
    CommandLine line = parse_command_line({"BIG.TXT", "A.TXT"});
    PrinterStream printer(platform.printer);
    ListingContext context{printer, platform, stop};
    // 128 plus the signal number, the shell's convention; 2 is SIGINT.
    EXPECT_EQ(run(line, context), 128 + 2);
    const testing::MemoryConsole& console = platform.memory_console();
    EXPECT_EQ(console.messages, kBanner + "Printing file: BIG.TXT . . .");
    // A.TXT is never put into this platform's files, so an attempt to go on to it would leave an
    // error here.
    EXPECT_EQ(console.errors, "");
    EXPECT_EQ(platform.printer.cancels, finishes ? 0 : 1);
    EXPECT_EQ(platform.printer.cancel_signal, finishes ? 0 : 2);
    EXPECT_EQ(platform.printer.closes, finishes ? 1 : 0);
    // A file or device gets the reset after what was written.
    EXPECT_EQ(platform.printer.deliveries, finishes ? 1 : 0);
    EXPECT_EQ(platform.printer.bytes.ends_with(kReset), finishes);
  }
}

TEST(Run, ADeliveryThatWaitsSaysSo) {
  FakePlatform platform;
  platform.files["BIG.TXT"] = FakeFile{std::string(100000, 'x')};
  StopRequest stop;
  platform.printer.fail_after_bytes = 1000;
  platform.printer.stop_after_bytes = &stop;
  // Only a delivery that has to wait brings the notice: the test above stops the same way without
  // this flag and expects no error text.
  platform.printer.wait_on_delivery = true;
  CommandLine line = parse_command_line({"BIG.TXT"});
  PrinterStream printer(platform.printer);
  ListingContext context{printer, platform, stop};
  EXPECT_EQ(run(line, context), 128 + 2);
  EXPECT_EQ(platform.memory_console().errors,
            "Interrupted: sending the rest of the buffer and the reset; "
            "interrupt again to stop at once\n");
  EXPECT_TRUE(platform.printer.bytes.ends_with(kReset));
}

}  // namespace
}  // namespace zep
