/*
 * Checks list_file() from the input file to the bytes that reach the printer, the console messages
 * and the result, on a fake platform that keeps them all in memory. Most tests go through list(),
 * which lists one text as T.TXT, closes the printer stream and gathers what came out. Tests of a
 * failing printer, a missing file or a stop request build the platform themselves, because they
 * must set it up or inspect it in ways list() does not offer. Several run twice, with the file
 * marked regular or not, to hold reading ahead to the same behaviour as reading in turn.
 */
#include "listing/list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "printer/escp.h"

namespace zep {
namespace {

using testing::FakeFile;
using testing::FakePlatform;
using testing::MemoryDestination;
using testing::MemoryConsole;

const std::string kSetup(escp::kSetupDraft);
const std::string kSetupNlq(escp::kSetupNlq);
const std::string kReset(escp::kReset);
// The first header carries the clock's date and time, later ones only the page number. Both end in
// two line feeds, so a header takes two of a page's 64 rows and leaves 62 for text.
const std::string kHeader1 = "T.TXT\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n";
std::string later_header(int page) {
  return "T.TXT\t\t\t\t\t\t\t\tpage " + std::to_string(page) + "\n\n";
}

// Both ends are included: lines(65, 65) is one line, and lines(1, 3) is 21 bytes.
std::string lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

// Holds copies, because the platform and the printer stream are gone once list() returns.
struct Listing {
  ListResult result;
  std::string printer;
  MemoryConsole console;
  int clock_reads;
};

// `chunk` limits what one read of the fake file returns, `fail_at_end` makes reading fail after
// the text, and `regular` marks the file as one that may be read ahead when it is large.
Listing list(std::string text, ListingOptions options,
             bool fail_at_end = false, std::size_t chunk = 1 << 20,
             bool regular = false) {
  // Replaces any name the caller set: it has to match the key in platform.files, and the expected
  // headers and messages spell it out.
  options.file_name = "T.TXT";
  FakePlatform platform;
  platform.files["T.TXT"] =
      FakeFile{std::move(text), chunk, fail_at_end, regular};
  PrinterStream printer(platform.printer);
  StopRequest stop;
  ListingContext context{printer, platform, stop};
  Listing out{list_file(options, context), "", MemoryConsole(), 0};
  // The stream buffers, so it has to be closed before the bytes are copied; otherwise the end of
  // the job could be absent from them.
  printer.close();
  out.printer = platform.printer.bytes;
  out.console = platform.memory_console();
  out.clock_reads = platform.fixed_clock().reads;
  return out;
}

// Overflow stays at its default, under which the cases below expect long lines in 124-byte pieces,
// not rows fitted to the paper.
ListingOptions with(bool headers, bool numbers = false, bool nlq = false,
                    bool no_final_eject = false) {
  ListingOptions options;
  options.page_headers = headers;
  options.line_numbers = numbers;
  options.nlq = nlq;
  options.no_final_eject = no_final_eject;
  return options;
}

struct PageCase {
  const char* name;
  std::string text;
  ListingOptions options;
  std::string expected;
};

TEST(ListFile, Pagination) {
  // A full page is ended at once, without waiting for more text: 64 lines are followed by a form
  // feed, and 62 lines under a header by a form feed and the header of page 2. The form feed after
  // the reset is the final eject, which no_final_eject leaves out. Numbers count pieces, not
  // lines: 124 characters fill piece 1, so their line feed becomes piece 2 and is printed after "
  // 2:  ".
  const PageCase cases[] = {
      {"empty", "", with(false), kSetup + kReset + "\f"},
      {"empty_with_header", "", with(true), kSetup + kHeader1 + kReset + "\f"},
      {"64_lines_fill_a_page", lines(1, 64), with(false),
       kSetup + lines(1, 64) + "\f" + kReset + "\f"},
      {"65_lines", lines(1, 65), with(false),
       kSetup + lines(1, 64) + "\f" + lines(65, 65) + kReset + "\f"},
      {"62_lines_with_headers", lines(1, 62), with(true),
       kSetup + kHeader1 + lines(1, 62) + "\f" + later_header(2) + kReset +
           "\f"},
      {"130_lines_with_headers", lines(1, 130), with(true),
       kSetup + kHeader1 + lines(1, 62) + "\f" + later_header(2) +
           lines(63, 124) + "\f" + later_header(3) + lines(125, 130) +
           kReset + "\f"},
      {"no_final_eject", "a\n", with(false, false, false, true),
       kSetup + "a\n" + kReset},
      {"nlq", "a\n", with(false, false, true), kSetupNlq + "a\n" + kReset + "\f"},
      {"numbers", "a\r\nb", with(false, true),
       kSetup + "    1:  a\n    2:  b" + kReset + "\f"},
      {"numbered_124_chars", std::string(124, 'x') + "\n", with(false, true),
       kSetup + "    1:  " + std::string(124, 'x') + "    2:  \n" + kReset +
           "\f"},
      {"control_bytes_pass_uncounted", "\f\x1b" "E\n", with(false),
       kSetup + "\f\x1b" "E\n" + kReset + "\f"},
  };
  for (const PageCase& c : cases) {
    Listing out = list(c.text, c.options);
    EXPECT_EQ(out.result, ListResult::listed) << c.name;
    EXPECT_EQ(out.printer, c.expected) << c.name;
    EXPECT_EQ(out.console.messages, "Printing file: T.TXT . . . Done.\n")
        << c.name;
    EXPECT_EQ(out.console.errors, "") << c.name;
  }
}

TEST(ListFile, PiecesOfALongLineCountForThePage) {
  // 21 lines of 300 bytes are 63 pieces: the page breaks inside line 21.
  std::string line(300, 'y');
  std::string text;
  for (int i = 0; i < 21; ++i)
    text += line + "\n";
  Listing out = list(text, with(true));
  // With set-up and first header cut off, positions in `body` count bytes of text alone.
  std::string body = out.printer.substr(kSetup.size() + kHeader1.size());
  std::size_t ff = body.find('\f');
  ASSERT_NE(ff, std::string::npos);
  EXPECT_EQ(ff, 20 * 301 + 248u) << "62 pieces on page 1";
}

TEST(ListFile, ConsoleWaitsForPrinterBytes) {
  Listing out = list(lines(1, 3), with(false));
  // "Printing file" after the set-up sequence, " Done." after the last line.
  std::string expected = std::to_string(kSetup.size()) + "," +
                         std::to_string(kSetup.size() + lines(1, 3).size()) +
                         ",";
  // Each number is what had reached the printer when a message was written, so this holds only if
  // buffered bytes are flushed before each message. The second number leaves out the reset and the
  // eject, which come after " Done.".
  EXPECT_EQ(out.console.printer_bytes_at_each_message, expected);
}

TEST(ListFile, ClockReadOncePerFile) {
  // 200 lines under headers take four pages (62 + 62 + 62 + 14), yet only the first header shows
  // the time.
  EXPECT_EQ(list(lines(1, 200), with(true)).clock_reads, 1);
}

TEST(ListFile, ReadErrorListsWhatWasReadAndClosesTheJob) {
  Listing out = list("one\ntwo\npart", with(false, true), true, 3);
  EXPECT_EQ(out.result, ListResult::read_failed);
  // The unended "part" is still numbered and printed, and the reset and eject follow it, so a
  // failed read leaves the printer as a finished job does.
  EXPECT_EQ(out.printer, kSetup + "    1:  one\n    2:  two\n    3:  part" +
                             kReset + "\f");
  // A bare newline takes the place of " Done." and closes the message line before the error is
  // reported.
  EXPECT_EQ(out.console.messages, "Printing file: T.TXT . . .\n");
  EXPECT_EQ(out.console.errors,
            "Cannot read input file: T.TXT: Input/output error\n");
}

// A large regular file is read on a helper thread ahead of the listing:
// the same bytes, results and messages, in the same order, as one read
// after another on the main thread.
TEST(ListFile, ReadingAheadChangesNothing) {
  struct Case {
    const char* name;
    std::string text;
    ListingOptions options;
    bool fail_at_end;
    std::size_t chunk;
  };
  const std::string big = lines(1, 150000);  // 1.6 MB
  // The Ctrl-Z case has a whole second text behind the mark, so bytes read ahead past the end must
  // be thrown away. The mark is at offset 700000, beyond the first five reads of at most 131072
  // bytes.
  const std::vector<Case> cases = {
      {"headers and numbers", big, with(true, true), false, 1 << 20},
      {"short reads", big, with(false, true), false, 1000},
      {"a Ctrl-Z ends the text", big.substr(0, 700000) + "\x1a" + big,
       with(true), false, 1 << 17},
      {"a read error after the text", big, with(false, true), true, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Listing one = list(c.text, c.options, c.fail_at_end, c.chunk);
    const Listing ahead = list(c.text, c.options, c.fail_at_end, c.chunk, true);
    EXPECT_EQ(ahead.result, one.result);
    // Compared inside EXPECT_TRUE so that a mismatch prints two sizes, not megabytes of text.
    EXPECT_TRUE(ahead.printer == one.printer)
        << ahead.printer.size() << " bytes against " << one.printer.size();
    EXPECT_EQ(ahead.console.messages, one.console.messages);
    EXPECT_EQ(ahead.console.errors, one.console.errors);
    EXPECT_EQ(ahead.console.printer_bytes_at_each_message,
              one.console.printer_bytes_at_each_message);
  }
}

TEST(ListFile, PrinterFailureStopsTheListing) {
  for (bool regular : {false, true}) {
    SCOPED_TRACE(regular ? "read ahead" : "read in turn");
    ListingOptions options = with(false);
    options.file_name = "T.TXT";
    FakePlatform platform;
    platform.files["T.TXT"] =
        FakeFile{std::string(1 << 20, 'z'), 1 << 20, false, regular};
    MemoryDestination& destination = platform.printer;
    // The set-up fits within these 100 bytes and goes out in the first write; the text crosses the
    // limit in the second. The count of two writes below also shows that nothing, not even the
    // reset, is sent after the failure.
    destination.fail_after_bytes = 100;
    PrinterStream printer(destination);
    StopRequest stop;
    ListingContext context{printer, platform, stop};
    EXPECT_EQ(list_file(options, context), ListResult::printer_failed);
    ASSERT_FALSE(printer.ok());
    EXPECT_EQ(printer.error().message(),
              "Cannot write to printer: No space left on device");
    EXPECT_EQ(destination.bytes.size(), 100u);
    EXPECT_EQ(destination.writes, 2) << "set-up flushed, then the failed write";
    // The message line stays open: list_file() leaves the failure in printer.error() and writes
    // nothing about it to the console messages.
    EXPECT_EQ(platform.memory_console().messages, "Printing file: T.TXT . . .");
  }
}

TEST(ListFile, MissingFileReachesNoPrinter) {
  ListingOptions options = with(false);
  options.file_name = "GONE.TXT";
  FakePlatform platform;
  PrinterStream printer(platform.printer);
  StopRequest stop;
  ListingContext context{printer, platform, stop};
  EXPECT_EQ(list_file(options, context), ListResult::not_opened);
  EXPECT_TRUE(printer.close());
  // The destination is opened only when there is something to send, so closing an unused stream
  // succeeds without touching the printer.
  EXPECT_EQ(platform.printer.opens, 0);
  EXPECT_EQ(platform.memory_console().errors, "Cannot open input file: GONE.TXT");
}

// A stop request set by a test, as a signal handler would set it: the
// listing stops at the next line and leaves the job to the run.
TEST(ListFile, StopRequestEndsTheListingUnreported) {
  ListingOptions options = with(false);
  options.file_name = "T.TXT";
  for (bool regular : {false, true}) {
    SCOPED_TRACE(regular ? "read ahead" : "read in turn");
    FakePlatform platform;
    platform.files["T.TXT"] =
        FakeFile{lines(1, 100000), 1 << 20, false, regular};
    // Made anew for each round, since a request left from the first would stop the second before
    // it opened its file.
    StopRequest stop;
    // The limit that means printer_failed in the test above must here, with a stop request
    // attached, end as interrupted and leave the error output empty.
    platform.printer.fail_after_bytes = 1000;
    platform.printer.stop_after_bytes = &stop;
    PrinterStream printer(platform.printer);
    ListingContext context{printer, platform, stop};
    EXPECT_EQ(list_file(options, context), ListResult::interrupted);
    EXPECT_EQ(platform.memory_console().messages, "Printing file: T.TXT . . .");
    EXPECT_EQ(platform.memory_console().errors, "");
  }

  StopRequest already;
  already.request(15);
  FakePlatform idle;
  // The file does exist, so the result can come only from the pending request, which has to be
  // checked before the file is opened.
  idle.files["T.TXT"] = FakeFile{"a\n"};
  PrinterStream idle_printer(idle.printer);
  ListingContext idle_context{idle_printer, idle, already};
  EXPECT_EQ(list_file(options, idle_context), ListResult::interrupted);
  EXPECT_EQ(idle.opens, 0) << "nothing opened once a stop is pending";
}

}  // namespace
}  // namespace zep
