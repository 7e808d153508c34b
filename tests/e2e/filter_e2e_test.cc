// zep-filter run as CUPS runs it, and behind a private cupsd on a queue
// made from the ZEP PPD: what reaches the printer is zep's listing of the
// job, with the PC437 table selected and UTF-8 made PC437.

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/fitted_cases.h"
#include "e2e/zep_fixture.h"

namespace zep::testing {
namespace {

const std::string kGraphicsTable = "\x1bt\x01\x1b" "6";

// The log of a document of `pages` pages: a PAGE: line as each page is
// finished, the last after the progress line, which is whole only when the
// document is.
std::string job_log(const std::string& title, int pages) {
  std::string log;
  for (int page = 1; page < pages; ++page)
    log += "PAGE: " + std::to_string(page) + " 1\n";
  return log + "INFO: " + progress(title) + "PAGE: " +
         std::to_string(pages) + " 1\n";
}

class FilterTest : public ZepTest {
 protected:
  // zep-filter job-id user title copies options [file], through the shell
  // so that standard input can be given; its status, and its standard error
  // in *err. `env` is more of its environment ("NAME=VALUE ...").
  std::string filter(const std::string& arguments, int* status,
                     std::string* err, const std::string& input = "",
                     const std::string& env = "") {
    std::string command = "cd " + dir_.string() + " && SOURCE_DATE_EPOCH=" +
                          kEpoch + " TZ=UTC " + env + " " +
                          ZEP_FILTER_BINARY + " " +
                          arguments + " 2>err.txt" + input;
    std::string out = command_output(command, status);
    *err = read_file(path("err.txt"));
    return out;
  }

};

struct FilterCase {
  const char* name;
  std::string options;
  std::vector<std::string> zep_args;  // the same listing by zep
};

TEST_F(FilterTest, ListsTheJobAsZepWould) {
  const FilterCase cases[] = {
      {"defaults", "", {"130.txt"}},
      // As zep lists the lines, the header is zep's too.
      {"headers_and_numbers",
       "PageHeaders=True LineNumbers=True Overflow=Pieces",
       {"130.txt", "-h", "-n"}},
      {"nlq_leave_last_page", "PrintQuality=NLQ LeaveLastPage=True",
       {"130.txt", "-q", "-l"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    std::string err;
    // The title stands for the file's name in the header: here the same.
    std::string out =
        filter("7 user 130.txt 1 '" + c.options + "' 130.txt", &status, &err);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, filter_listing(c.zep_args));
    EXPECT_EQ(err, job_log("130.txt", 3));
  }
}

TEST_F(FilterTest, CopiesFromAFileAndFromStandardInput) {
  const std::string one = filter_listing({"a.txt"});
  int status = 0;
  std::string err;
  EXPECT_EQ(filter("7 user a.txt 3 '' a.txt", &status, &err), one + one + one);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(filter("7 user a.txt 2 ''", &status, &err, " < a.txt"), one + one);
  EXPECT_EQ(status, 0);
  // The title stands in the header whatever the file is called.
  write_file(path("report"), read_file(path("a.txt")));
  const std::string titled = filter_listing({"report", "-h"});
  EXPECT_EQ(filter("7 user report 2 'PageHeaders=True Overflow=Pieces' a.txt",
                   &status, &err),
            titled + titled);
  EXPECT_EQ(err, job_log("report", 1) + job_log("report", 1));
}

// An empty document is an empty page a copy, from a file or a pipe.
TEST_F(FilterTest, AnEmptyDocumentPrintsOneBlankPageACopy) {
  const std::string page = kInitialize + kSetup + kGraphicsTable + kReset + "\f";
  for (const char* input : {" < /dev/null", " < empty.txt"}) {
    SCOPED_TRACE(input);
    write_file(path("empty.txt"), "");
    int status = 0;
    std::string err;
    EXPECT_EQ(filter("7 user t 2 ''", &status, &err, input), page + page);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, job_log("t", 1) + job_log("t", 1));
  }
}

// More copies of standard input are kept in the temporary directory in a
// file of no name: nothing is left there, and a directory that cannot take
// it says why.
TEST_F(FilterTest, CopiesOfStandardInputLeaveNothingBehind) {
  fs::create_directory(path("tmp"));
  int status = 0;
  std::string err;
  const std::string one = filter_listing({"a.txt"});
  EXPECT_EQ(filter("7 user a.txt 2 ''", &status, &err, " < a.txt",
                   "TMPDIR=" + path("tmp")),
            one + one);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_empty(path("tmp")));
  EXPECT_EQ(filter("7 user a.txt 2 ''", &status, &err, " < a.txt",
                   "TMPDIR=" + path("none")),
            "");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "ERROR: Cannot keep standard input for 2 copies: " +
                     path("none") + ": No such file or directory\n");
}

// Read as UTF-8 (Auto would leave this document alone: its DOS bytes are
// not UTF-8), each character becomes its code page 437 byte or nearest
// letters; other bytes pass unchanged.
TEST_F(FilterTest, MakesUtf8Pc437AndLeavesOtherBytesAlone) {
  const std::string text =
      "caf\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac 5\r\nDOS \x82\x94\r\n";
  write_file(path("u.txt"), text);
  int status = 0;
  std::string err;
  EXPECT_EQ(filter("7 user u.txt 1 'InputEncoding=UTF-8' u.txt", &status, &err),
            kInitialize + kSetup + kGraphicsTable + "caf\x82 - EUR 5\nDOS \x82\x94\n" +
                kReset + "\f");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(filter("7 user u.txt 1 '' u.txt", &status, &err),
            kInitialize + kSetup + kGraphicsTable + "caf\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac 5\nDOS "
                                      "\x82\x94\n" +
                kReset + "\f");
}

// The title is made code page 437 as the text is, and counted in
// characters: these 18 fit the command's 19 columns.
TEST_F(FilterTest, TheTitleIsPrintedInTheTextsTable) {
  int status = 0;
  std::string err;
  EXPECT_EQ(filter("7 user '\xc3\x9c" "bersicht M\xc3\xa4rz.txt' 1 "
                   "'PageHeaders=True Overflow=Pieces' a.txt",
                   &status, &err),
            kInitialize + kSetup + kGraphicsTable + header1("\x9a" "bersicht M\x84rz.txt") +
                "alpha\nbeta\n" + kReset + "\f");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, job_log("\xc3\x9c" "bersicht M\xc3\xa4rz.txt", 1));
}

// A title's control codes print as '?': a job name is a client's text,
// and ESC C 1 in it would set a one-line form.
TEST_F(FilterTest, ATitlesControlCodesPrintAsQuestionMarks) {
  int status = 0;
  std::string err;
  EXPECT_EQ(filter("7 user \"$(printf 'a\\033C\\001b\\tc')\" 1 "
                   "'PageHeaders=True Overflow=Pieces' a.txt",
                   &status, &err),
            kInitialize + kSetup + kGraphicsTable + header1("a?C?b?c") + "alpha\nbeta\n" +
                kReset + "\f");
  EXPECT_EQ(status, 0);
}

struct TitleCase {
  const char* name;
  std::string title;    // as the spooler gives it, UTF-8
  std::string options;  // the pitch
  std::string shown;    // in the header, code page 437
  std::string pitch;    // the set-up's pitch code
  int columns;          // of the print line
};

// A fitted listing's header holds the whole title wherever its line does,
// at every pitch, the date and number placed by column after it; only a
// title the line cannot hold is cut, keeping its start and its end.
TEST_F(FilterTest, TheFittedHeaderHoldsTheTitleWhereTheLineDoes) {
  const std::string n63 = repeat('n', 30) + "-middle-" + repeat('e', 25);
  const TitleCase cases[] = {
      {"utf8", "\xc3\x9c" "bersicht M\xc3\xa4rz.txt", "",
       "\x9a" "bersicht M\x84rz.txt", "\x1bM", 90},
      {"long_at_pica", "maintenance-report-2026.txt", "Pitch=10",
       "maintenance-report-2026.txt", "\x1bP", 75},
      {"exactly_fitting_elite", n63, "", n63, "\x1bM", 90},
      {"one_too_long_elite", n63 + "x", "", repeat('n', 30) + "..." +
       "dle-" + repeat('e', 25) + "x", "\x1bM", 90},
      {"too_long_at_pica", "maintenance-report-2026-" + repeat('q', 30) +
       "-final.txt", "Pitch=10",
       "maintenance-report-202..." + repeat('q', 13) + "-final.txt", "\x1bP",
       75},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("doc.txt"), "one\n\ftwo\n");
    int status = 0;
    std::string err;
    const std::string out = filter(
        "7 user '" + c.title + "' 1 'PageHeaders=True " + c.options +
            "' doc.txt",
        &status, &err);
    EXPECT_EQ(status, 0);
    // Page 1: the date from column 36 at elite (29 at pica) or two spaces
    // after the name; "page N" in the line's last columns.
    const std::size_t date_at =
        std::max<std::size_t>((static_cast<std::size_t>(c.columns) - 17) / 2,
                              c.shown.size() + 2);
    const std::string date = "3/7/1990   9:05";
    std::string first = c.shown + repeat(' ', static_cast<int>(
                                                  date_at - c.shown.size())) +
                        date;
    first += repeat(' ', c.columns - 6 - static_cast<int>(first.size())) +
             "page 1\n\n";
    const std::string second =
        c.shown +
        repeat(' ', c.columns - 6 - static_cast<int>(c.shown.size())) +
        "page 2\n\n";
    EXPECT_EQ(out, framed(first + "one\n\f" + second + "two\n", c.pitch));
    EXPECT_EQ(err, job_log(c.title, 2));
  }
}

// Each document as a driver's listing, fitted to the paper: the table of
// cases shared with the text queue's test.
TEST_F(FilterTest, FitsTheListingToThePaper) {
  for (const FittedCase& c : fitted_cases()) {
    SCOPED_TRACE(c.name);
    write_file(path("doc.txt"), c.text);
    int status = 0;
    std::string err;
    EXPECT_EQ(filter("7 user " + kTitle + " 1 '" + c.options + "' doc.txt",
                     &status, &err),
              c.expected);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, job_log(kTitle, pages_ended(c.expected)));
  }
}

TEST_F(FilterTest, FailuresAreErrorLinesAndStatusOne) {
  struct Case {
    std::string arguments;
    std::string err;
  } const cases[] = {
      {"7 user t x '' a.txt", "ERROR: copies=x: not a number of copies\n"},
      // The file is named, not the job's title.
      {"7 user t 1 '' missing.txt",
       "ERROR: Cannot open input file: missing.txt\n"},
      {"7 user t 3 '' missing.txt",
       "ERROR: Cannot open input file: missing.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    int status = 0;
    std::string err;
    EXPECT_EQ(filter(c.arguments, &status, &err), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, c.err);
  }
  int status = 0;
  std::string err;
  filter("too few", &status, &err);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(err.starts_with("Usage: zep-filter job-id user title copies "
                              "options [file]\n"));
}

// A value that is not one of an option's choices is a warning: the job
// prints with the default.
TEST_F(FilterTest, ABadOptionValueIsAWarningAndTheJobPrints) {
  int status = 0;
  std::string err;
  EXPECT_EQ(filter("7 user a.txt 1 'PageHeaders=maybe' a.txt", &status, &err),
            filter_listing({"a.txt"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err,
            "WARNING: PageHeaders=maybe: the choices are True and False; "
            "printing as if it were not given\n" +
                job_log("a.txt", 1));
}

// CUPS cancels a job with SIGTERM: the printer still gets the reset after
// what was sent, and the filter ends by the signal.
TEST_F(FilterTest, ACancelledJobLeavesThePrinterReset) {
  std::string text;
  for (int i = 0; text.size() < (40 << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  write_file(path("big.txt"), text);
  int status = 0;
  std::string out = command_output(
      "cd " + dir_.string() + " && { " + ZEP_FILTER_BINARY +
          " 7 user big.txt 1 '' big.txt > out.prn 2>err.txt & pid=$!; "
          "while [ ! -s out.prn ]; do sleep 0.01; done; kill -TERM $pid; "
          "wait $pid; echo $?; }",
      &status);
  EXPECT_EQ(out, "143\n");
  // The set-up is flushed alone, so the stop may come before any line or
  // after many: whatever went, in order, then the reset.
  const std::string head = kInitialize + kSetup + kGraphicsTable;
  std::string got = read_file(path("out.prn"));
  ASSERT_TRUE(got.starts_with(head)) << got.size();
  ASSERT_TRUE(got.ends_with(kReset)) << got.size();
  const std::string lines =
      got.substr(head.size(), got.size() - head.size() - kReset.size());
  std::string listed;
  for (int i = 0; listed.size() < lines.size(); ++i) {
    listed += "line " + std::to_string(i) + "\n";
    if ((i + 1) % 64 == 0)
      listed += "\f";
  }
  EXPECT_TRUE(listed.starts_with(lines)) << "lines lost or out of order";
  EXPECT_LT(got.size(), text.size()) << "stopped part-way";
}

// Whatever ends the filter while it keeps standard input for more copies,
// a cancel or a kill, nothing of the document is left in TMPDIR: the file
// it keeps has no name there, even while it is written.
TEST_F(FilterTest, AKeptDocumentLeavesNothingHoweverTheFilterEnds) {
  for (const char* signal : {"TERM", "KILL"}) {
    SCOPED_TRACE(signal);
    fs::remove_all(path("tmp"));
    fs::create_directory(path("tmp"));
    int status = 0;
    std::string out = command_output(
        "cd " + dir_.string() + " && rm -f in.fifo && mkfifo in.fifo && { "
        "TMPDIR=" + path("tmp") + " " + ZEP_FILTER_BINARY +
            " 7 user t 2 '' < in.fifo > out.prn 2>err.txt & pid=$!; "
            "exec 3>in.fifo; head -c 300000 /dev/zero | tr '\\0' x >&3; "
            "sleep 0.3; ls tmp | wc -l; kill -" + signal + " $pid; "
            "wait $pid; echo $?; exec 3>&-; ls tmp | wc -l; }",
        &status);
    EXPECT_EQ(out, std::string("0\n") +
                       (std::string(signal) == "TERM" ? "143" : "137") +
                       "\n0\n");
  }
}

// A printer that takes nothing when CUPS cancels the job: the filter says
// what it does as information, not as an error, once it has to wait.
TEST_F(FilterTest, WaitingForAPrinterIsInformationNotAnError) {
  std::string text;
  for (int i = 0; text.size() < (4 << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  write_file(path("big.txt"), text);
  int status = 0;
  std::string out = command_output(
      "cd " + dir_.string() + " && mkfifo lp.fifo && { "
      "sh -c 'exec 3<lp.fifo; while [ ! -e go ]; do sleep 0.05; done; "
      "cat <&3 > received.prn' & "
      + ZEP_FILTER_BINARY + " 7 user big.txt 1 '' big.txt > lp.fifo "
      "2>err.txt & pid=$!; sleep 1; kill -TERM $pid; sleep 0.5; touch go; "
      "wait $pid; echo $?; wait; }",
      &status);
  EXPECT_EQ(out, "143\n");
  const std::string err = read_file(path("err.txt"));
  EXPECT_NE(err.find("INFO: Interrupted: sending the rest of the buffer and "
                     "the reset; interrupt again to stop at once\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("ERROR:"), std::string::npos) << err;
  EXPECT_TRUE(read_file(path("received.prn")).ends_with(kReset));
}

}  // namespace
}  // namespace zep::testing
