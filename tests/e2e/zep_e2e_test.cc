// Runs the built program on real files and compares exact bytes: the
// printer stream, both console streams and the exit status.

#include <gtest/gtest.h>

#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

// One row of the table in Runs: the arguments for a single run and what it must leave behind. All
// texts are compared whole, so a stray byte on any stream fails the row.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::optional<std::string> printer;  // nullopt: the printer is never opened
  std::string out;                     // after the banner
  // Whole standard error. The "Cannot open input file" message ends without a newline, so two
  // failures stand on one line, as in the row with x and y.
  std::string err;
  int status;
};

TEST_F(ZepTest, Runs) {
  // The first text ends in a newline and the second does not, so rows that print b also show that
  // no newline is added before kReset.
  const std::string a = "alpha\nbeta\n";
  const std::string b = "one\ntwo";
  // The rows hold these rules. Options count only in the unbroken run at the end of the arguments:
  // in "-h a.txt" the -h is opened as a file. A file that cannot be opened does not stop the
  // others, but the status becomes 1. With -h and -n a page takes 62 lines, so 130 lines make
  // pages 1-62, 63-124 and 125-130, with a form feed between pages and the last one after kReset.
  const Case cases[] = {
      {"no_arguments", {}, std::nullopt, "", kUsage, 0},
      {"only_an_option", {"-h"}, std::nullopt, "", "", 0},
      {"unknown_pattern_option", {"-?"}, std::nullopt, "", "", 0},
      {"plain", {"a.txt"}, kSetup + a + kReset + "\f", progress("a.txt"), "",
       0},
      {"headers_and_numbers",
       {"130.txt", "-h", "-n"},
       kSetup + header1("130.txt") + numbered_lines(1, 62) + "\f" +
           header("130.txt", 2) + numbered_lines(63, 124) + "\f" +
           header("130.txt", 3) + numbered_lines(125, 130) + kReset + "\f",
       progress("130.txt"), "", 0},
      {"option_before_file_is_a_file",
       {"-h", "a.txt"},
       kSetup + a + kReset + "\f",
       progress("a.txt"),
       "Cannot open input file: -h",
       1},
      {"unknown_option_ignored",
       {"a.txt", "-x", "-n"},
       kSetup + "    1:  alpha\n    2:  beta\n" + kReset + "\f",
       progress("a.txt"), "", 0},
      {"combined_options_ignored", {"b.txt", "-hn"}, kSetup + b + kReset + "\f",
       progress("b.txt"), "", 0},
      {"missing_last", {"a.txt", "missing.txt"}, kSetup + a + kReset + "\f",
       progress("a.txt"), "Cannot open input file: missing.txt", 1},
      {"missing_first_still_fails",
       {"missing.txt", "a.txt"},
       kSetup + a + kReset + "\f",
       progress("a.txt"),
       "Cannot open input file: missing.txt",
       1},
      {"two_missing_run_together",
       {"x", "y"},
       std::nullopt,
       "",
       "Cannot open input file: xCannot open input file: y",
       1},
      {"directory_is_not_a_file", {"adir"}, std::nullopt, "",
       "Cannot open input file: adir", 1},
      {"nlq_for_both_files",
       {"a.txt", "b.txt", "-q"},
       kSetupNlq + a + kReset + "\f" + kSetupNlq + b + kReset + "\f",
       progress("a.txt") + progress("b.txt"), "", 0},
      {"no_final_eject",
       {"b.txt", "a.txt", "-l"},
       kSetup + b + kReset + kSetup + a + kReset,
       progress("b.txt") + progress("a.txt"), "", 0},
      {"pattern_then_its_match_again",
       {"pat/*.txt", "pat/R.TXT", "-h"},
       kSetup + header1("pat/R.TXT") + "r\n" + kReset + "\f" + kSetup +
           header1("pat/R.TXT") + "r\n" + kReset + "\f",
       progress("pat/R.TXT") + progress("pat/R.TXT"), "", 0},
      {"pattern_without_match_stays",
       {"pat/*.none"},
       std::nullopt,
       "",
       "Cannot open input file: pat/*.none",
       1},
      {"empty_argument_last_stops_the_scan",
       {"b.txt", "-n", ""},
       kSetup + b + kReset + "\f",
       progress("b.txt"),
       "Cannot open input file: -nCannot open input file: ",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one printer file. Left in place, the bytes of the row before would be read
    // again by a row that expects nullopt. Removing a file that is not there is no error.
    fs::remove(printer_path());
    RunResult r = zep(c.args);
    EXPECT_EQ(printed(), c.printer);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(ZepTest, HelpAndVersion) {
  // Even with the printer on standard output: nothing is printed.
  env_["ZEP_PRINTER"] = "-";
  RunResult version = zep({"--version"});
  EXPECT_EQ(version.status, 0);
  // The literals are joined at compile time, so ZEP_VERSION_TEXT has to be a string literal. No
  // banner comes before the version.
  EXPECT_EQ(version.out, "zep " ZEP_VERSION_TEXT "\n");
  EXPECT_EQ(version.err, "");
  RunResult help = zep({"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the first line and the ending are fixed here, so the help text between them can change
  // without touching this test.
  EXPECT_TRUE(help.out.starts_with("USAGE: zep <filename(s)> <option(s)>\n"))
      << help.out;
  EXPECT_TRUE(help.out.ends_with("do not fit in memory.\n")) << help.out;
  EXPECT_EQ(help.err, "");
  // Not alone, --help is an unknown option again.
  env_["ZEP_PRINTER"] = printer_path();
  RunResult listed = zep({"b.txt", "--help"});
  EXPECT_EQ(listed.out, kBanner + progress("b.txt"));
  EXPECT_EQ(printed(), kSetup + "one\ntwo" + kReset + "\f");
}

TEST_F(ZepTest, TextBytesPassUnchanged) {
  // NUL, control codes and high bytes reach the printer; CRs go; ^Z ends.
  std::string text("a\0b\x0c\x1b" "E\t\x80\xff\r\n", 12);
  // The length 12 counts the literal's own closing NUL, so the line "last" starts with a NUL in
  // the file. Lengths are given because a string built from a bare literal would stop at the first
  // NUL.
  write_file(path("bin.txt"), text + "last\x1atail\n");
  RunResult r = zep({"bin.txt"});
  EXPECT_EQ(r.status, 0);
  // 11 is the 12 bytes above less the CR. The ^Z comes before the newline of its line, so "last"
  // runs straight into kReset and "tail" is not printed.
  EXPECT_EQ(printed(), kSetup + std::string("a\0b\x0c\x1b" "E\t\x80\xff\n", 11) +
                           "last" + kReset + "\f");
}

TEST_F(ZepTest, LongNamesAndNumbersAreNotCut) {
  std::string name(60, 'n');
  name += ".txt";
  write_file(path(name), crlf_lines(40000));
  RunResult r = zep({name, "-n", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + progress(name));
  std::string bytes = printed().value_or("");
  // Whole on the console; in the page header, its end, so that the header
  // line fits the paper.
  const std::string shown = "..." + name.substr(name.size() - 16);
  // The name has 64 characters; the header keeps the last 16 behind three dots, 19 in all, and
  // three tabs follow.
  EXPECT_EQ(bytes.substr(kSetup.size(), shown.size() + 3), shown + "\t\t\t");
  // These neighbours straddle the largest signed 16-bit value, where a narrow line counter would
  // turn negative.
  EXPECT_NE(bytes.find("\n32767:  line 32767\n32768:  line 32768\n"),
            std::string::npos);
  // At 62 lines a page, 645 pages hold 39990 lines, so the last ten fall on page 646.
  EXPECT_NE(bytes.find(header(shown, 646)), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("40000:  line 40000\n" + kReset + "\f"));
}

TEST_F(ZepTest, PrinterOnStandardOutput) {
  env_["ZEP_PRINTER"] = "-";
  RunResult r = zep({"b.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSetup + "one\ntwo" + kReset + "\f");
  // With the printer on standard output, the banner and progress move to standard error, which
  // keeps the printer stream free of other text.
  EXPECT_EQ(r.err, kBanner + progress("b.txt"));
}

TEST_F(ZepTest, PrinterCommand) {
  env_["ZEP_PRINTER"] = "|cat > piped.prn";
  RunResult r = zep({"a.txt", "b.txt", "-l"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Both files must pass through one run of the command: a second run would truncate piped.prn and
  // leave only b.txt.
  EXPECT_EQ(read_file(path("piped.prn")),
            kSetup + "alpha\nbeta\n" + kReset + kSetup + "one\ntwo" + kReset);
}

// The CUPS client, and the thirty libraries it stands on, are loaded only
// to spool: a listing to a port, a file or a command starts without them.
TEST_F(ZepTest, OnlyTheSpoolerLoadsTheCupsLibrary) {
  // $PPID is zep, still waiting for the command to end.
  env_["ZEP_PRINTER"] =
      "|cat > piped.prn; grep -c libcups /proc/$PPID/maps > maps.count; true";
  // The cat ends when zep closes the pipe, so the grep looks at zep after all data is sent. The
  // closing "true" hides grep's status 1 for a count of zero, which zep would otherwise report as
  // a failed command.
  RunResult r = zep({"b.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(path("piped.prn")),
            kSetup + "one\ntwo" + kReset + "\f");
  EXPECT_EQ(read_file(path("maps.count")), "0\n");
}

TEST_F(ZepTest, ReadErrorPartWay) {
  // /proc/self/mem fails its first read at offset 0.
  RunResult r = zep({"/proc/self/mem", "b.txt"});
  EXPECT_EQ(r.status, 1);
  // The newline ends the unfinished progress line, so the one for b.txt starts on its own line.
  EXPECT_EQ(r.out, kBanner + "Printing file: /proc/self/mem . . .\n" +
                       progress("b.txt"));
  EXPECT_EQ(r.err, "Cannot read input file: /proc/self/mem: Input/output error\n");
  // The file opened, so its job had begun: it is still closed with kReset and a form feed, and the
  // next file prints as usual.
  EXPECT_EQ(printed(), kSetup + kReset + "\f" + kSetup + "one\ntwo" + kReset +
                           "\f");
}

// A row for a printer that fails. It has no status field because all rows expect 1.
struct FailureCase {
  const char* name;
  std::string printer;
  std::vector<std::string> args;
  std::string out;  // after the banner
  std::string err;
};

TEST_F(ZepTest, PrinterFailures) {
  // 4 MiB is far more than a pipe holds, so zep is still writing when head leaves after 100 bytes.
  // A small file could fit in the pipe's buffer and the write would succeed.
  write_file(path("big.txt"), std::string(4 << 20, 'x'));
  const FailureCase cases[] = {
      {"disk_full", "/dev/full", {"a.txt", "b.txt"}, "",
       "Cannot write to printer: No space left on device\n"},
      {"missing_directory", path("no/such/dir.prn"), {"a.txt"}, "",
       "Cannot open printer: " + path("no/such/dir.prn") +
           ": No such file or directory\n"},
      {"directory", path("adir"), {"a.txt"}, "",
       "Cannot open printer: " + path("adir") + ": Is a directory\n"},
      {"command_fails", "|cat >/dev/null; exit 3", {"a.txt"},
       progress("a.txt"),
       "Cannot write to printer: cat >/dev/null; exit 3 exited with status "
       "3\n"},
      {"reader_closes_early", "|head -c 100 >/dev/null", {"big.txt", "a.txt"},
       "Printing file: big.txt . . .",
       "Cannot write to printer: Broken pipe\n"},
      // A scheduler that nothing answers for: never the machine's own.
      {"no_spooler", "", {"a.txt"}, "",
       "Cannot open printer: the print service at 127.0.0.1:1 cannot be "
       "reached; start CUPS or check CUPS_SERVER, or set ZEP_PRINTER to a "
       "device, a file or |COMMAND\n"},
  };
  env_["CUPS_SERVER"] = "127.0.0.1:1";
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    env_["ZEP_PRINTER"] = c.printer;
    RunResult r = zep(c.args);
    // A failed printer ends the whole run: the rows with two files show no progress for the
    // second.
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(ZepTest, NothingPrintedLeavesThePrinterAlone) {
  // Opening the printer for writing would empty or change this text, so it shows even an open that
  // writes nothing.
  write_file(printer_path(), "keep");
  EXPECT_EQ(zep({"missing.txt"}).status, 1);
  EXPECT_EQ(zep({}).status, 0);
  EXPECT_EQ(zep({"-n"}).status, 0);
  // One check serves all three runs, since damage done by any of them would remain.
  EXPECT_EQ(printed(), "keep");
}

TEST_F(ZepTest, InvalidSourceDateEpochIsReported) {
  env_["SOURCE_DATE_EPOCH"] = "yesterday";
  RunResult r = zep({"b.txt"});
  EXPECT_EQ(r.status, 0);
  // The bad value is reported even without -h, and it is only a warning: the status stays 0.
  EXPECT_EQ(r.err,
            "Ignoring SOURCE_DATE_EPOCH: not a whole number of seconds: "
            "yesterday\n");
}

}  // namespace
}  // namespace zep::testing
