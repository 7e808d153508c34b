#include "listing/list_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "printer/escp.h"

namespace zep {
namespace {

using testing::FakeFile;
using testing::FakePlatform;
using testing::MemoryInputFile;
using testing::shout;

const std::string kSetup(escp::kSetupDraft);
const std::string kReset(escp::kReset);

std::string page(const std::string& text) {
  return kSetup + text + kReset + "\f";
}
std::string done(const std::string& title) {
  return "Printing file: " + title + " . . . Done.\n";
}

Document document(DocumentSource source, const std::string& title) {
  return {std::move(source), title};
}

struct JobOutcome {
  Status status;
  std::string printer, messages, errors;
  int scratch_files;
};

JobOutcome list(const Job& job, FakePlatform& platform) {
  StopRequest stop;
  PrinterStream printer(platform.printer);
  ListingContext context{printer, platform, stop};
  Status status = list_job(job, context);
  return {status, platform.printer.bytes, platform.memory_console().messages,
          platform.memory_console().errors, platform.scratch_files};
}

TEST(ListJob, EverySourceInOrderAndEveryCopy) {
  FakePlatform platform;
  platform.files["a.txt"] = FakeFile{"a\r\n"};
  MemoryInputFile stream("s\n", 1);
  Job job{{document(DocumentSource::file("a.txt"), "A"),
           document(DocumentSource::open_stream(stream, "standard input"),
                    "S"),
           document(DocumentSource::memory("m", "block"), "M")},
          {},
          2};
  JobOutcome out = list(job, platform);
  EXPECT_TRUE(out.status.ok()) << out.status.message();
  const std::string once = page("a\n") + page("s\n") + page("m");
  EXPECT_EQ(out.printer, once + once);
  EXPECT_EQ(out.messages, done("A") + done("S") + done("M") + done("A") +
                              done("S") + done("M"));
  // The stream alone is kept, once.
  EXPECT_EQ(out.scratch_files, 1);
}

TEST(ListJob, AStreamOfOneCopyIsReadWhereItIs) {
  FakePlatform platform;
  MemoryInputFile stream("");
  Job job{{document(DocumentSource::open_stream(stream, "standard input"),
                    "S")},
          {},
          1};
  JobOutcome out = list(job, platform);
  EXPECT_TRUE(out.status.ok());
  EXPECT_EQ(out.printer, page(""));
  EXPECT_EQ(out.scratch_files, 0);
}

TEST(ListJob, FailuresAreReportedAndNoLaterCopyIsMade) {
  FakePlatform platform;
  platform.files["a.txt"] = FakeFile{"a"};
  Job job{{document(DocumentSource::file("missing.txt"), "title"),
           document(DocumentSource::file("a.txt"), "A")},
          {},
          3};
  JobOutcome out = list(job, platform);
  EXPECT_FALSE(out.status.ok());
  EXPECT_EQ(out.status.message(), "1 of 2 documents could not be listed");
  // The source is named, not the title; the rest of the copy still prints.
  EXPECT_EQ(out.errors, "Cannot open input file: missing.txt");
  EXPECT_EQ(out.printer, page("a"));
}

TEST(ListJob, AStreamThatCannotBeKeptPrintsNothing) {
  FakePlatform platform;
  platform.scratch_fails_after_bytes = 1;
  MemoryInputFile stream("more than one byte");
  Job job{{document(DocumentSource::open_stream(stream, "standard input"),
                    "S")},
          {},
          2};
  JobOutcome out = list(job, platform);
  EXPECT_EQ(out.status.message(),
            "Cannot keep standard input for 2 copies: /tmp: No space left on "
            "device");
  EXPECT_EQ(out.errors, out.status.message() + "\n");
  EXPECT_EQ(out.printer, "");
  EXPECT_EQ(platform.printer.opens, 0);
}

// Decoded only when UTF-8 throughout, from every kind of source: a stream
// is kept to be read again, and decided before it is listed; a path or
// memory is decided at its first byte that is not ASCII, the decoder
// reading from the character before it.
TEST(ListJob, DecodesOnlyADocumentThatIsUtf8Throughout) {
  const std::string utf8 = "caf\xc3\xa9\n", pc437 = "box \xc4\xc4\xb3\n";
  // UTF-8 where the decision is made, not further on.
  const std::string late = "caf\xc3\xa9 and then some \xb3\n";
  for (const std::string& text : {utf8, pc437, late}) {
    const bool valid = text == utf8;
    for (DocumentSource::Kind kind :
         {DocumentSource::Kind::path, DocumentSource::Kind::stream,
          DocumentSource::Kind::memory}) {
      FakePlatform platform;
      platform.files["t.txt"] = FakeFile{text, 3};
      MemoryInputFile stream(text, 3);
      DocumentSource source =
          kind == DocumentSource::Kind::path ? DocumentSource::file("t.txt")
          : kind == DocumentSource::Kind::stream
              ? DocumentSource::open_stream(stream, "standard input")
              : DocumentSource::memory(text, "block");
      source.decoder = shout;
      source.decode_only_utf8 = true;
      JobOutcome out = list({{document(source, "T")}, {}, 1}, platform);
      SCOPED_TRACE(static_cast<int>(kind));
      EXPECT_TRUE(out.status.ok());
      const bool kept = kind == DocumentSource::Kind::stream;
      EXPECT_EQ(out.printer,
                page(!valid  ? text
                     : kept   ? "CAF\xc3\xa9\n"
                              : "caF\xc3\xa9\n"));
      EXPECT_EQ(out.scratch_files,
                kind == DocumentSource::Kind::stream ? 1 : 0);
    }
  }
}

// A large file that is decoded is read ahead of its decoder, and decoded
// ahead of the listing, each on a thread of its own: the same bytes and
// messages as a file read in turn, whether it is UTF-8 throughout, turns
// out not to be after a megabyte, or fails to be read at the end.
TEST(ListJob, ReadingADecodedFileAheadChangesNothing) {
  std::string utf8;
  while (utf8.size() < (3 << 20) / 2)
    utf8 += "caf\xc3\xa9 cr\xc3\xa8me na\xc3\xafve " +
            std::to_string(utf8.size()) + "\r\n";
  const std::string late = utf8 + "box \xb3\r\n" + utf8;
  struct Case {
    const char* name;
    std::string text;
    bool fail_at_end;
    std::size_t chunk;
  };
  const std::vector<Case> cases = {
      {"UTF-8 throughout", utf8, false, 1 << 20},
      {"not UTF-8 after a megabyte", late, false, 100000},
      {"a read error after the text", utf8, true, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobOutcome outcomes[2];
    for (bool regular : {false, true}) {
      FakePlatform platform;
      platform.files["t.txt"] =
          FakeFile{c.text, c.chunk, c.fail_at_end, regular};
      DocumentSource source = DocumentSource::file("t.txt");
      source.decoder = shout;
      source.decode_only_utf8 = true;
      outcomes[regular] = list({{document(source, "T")}, {}, 1}, platform);
    }
    const JobOutcome& one = outcomes[0];
    const JobOutcome& ahead = outcomes[1];
    EXPECT_EQ(ahead.status.ok(), one.status.ok());
    EXPECT_TRUE(ahead.printer == one.printer)
        << ahead.printer.size() << " bytes against " << one.printer.size();
    EXPECT_EQ(ahead.messages, one.messages);
    EXPECT_EQ(ahead.errors, one.errors);
    // Decoded from the character before the first that is not ASCII.
    EXPECT_EQ(one.printer.find("caF") != std::string::npos, c.text == utf8);
  }
}

// A large file listed fitted to the paper is laid out in rows on helper
// threads, in pieces, and paged as it comes: the same bytes, page counts
// and messages as a file listed in turn, wrapped or cut, with headers or
// numbers, decoded or not, and when its last read fails.
TEST(ListJob, LayingRowsOutAheadChangesNothing) {
  std::string text;
  for (int i = 0; text.size() < (3 << 20) / 2; ++i)
    text += std::string(static_cast<std::size_t>(i % 170), 'a' + i % 26) +
            (i % 97 == 0   ? "\f"
             : i % 13 == 0 ? "\t\x1b"
                             "E\r\n"
                           : "\r\n");
  const std::string accented = text + "caf\xc3\xa9\r\n" + text;
  struct Case {
    const char* name;
    std::string text;
    Overflow overflow;
    bool headers, numbers, decoded, fail_at_end;
  };
  const std::vector<Case> cases = {
      {"wrapped", text, Overflow::wrap, false, false, false, false},
      {"cut, with headers", text, Overflow::truncate, true, false, false,
       false},
      {"numbered", text, Overflow::wrap, false, true, false, false},
      {"decoded", accented, Overflow::wrap, true, false, true, false},
      {"a read error after the text", text, Overflow::wrap, false, false, false,
       true},
      {"a line longer than any piece", text + std::string(400000, 'x') + text,
       Overflow::wrap, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobOutcome outcomes[2];
    std::vector<std::int64_t> pages[2];
    for (bool regular : {false, true}) {
      FakePlatform platform;
      platform.files["t.txt"] =
          FakeFile{c.text, 100000, c.fail_at_end, regular};
      DocumentSource source = DocumentSource::file("t.txt");
      if (c.decoded) {
        source.decoder = shout;
        source.decode_only_utf8 = true;
      }
      Job job{{document(source, "T")}, {}, 1};
      job.options.overflow = c.overflow;
      job.options.page_headers = c.headers;
      job.options.line_numbers = c.numbers;
      StopRequest stop;
      PrinterStream printer(platform.printer);
      ListingContext context{printer, platform, stop};
      context.pages_finished = [&](std::int64_t, std::int64_t last) {
        pages[regular].push_back(last);
      };
      Status status = list_job(job, context);
      outcomes[regular] = {
          status, platform.printer.bytes, platform.memory_console().messages,
          platform.memory_console().errors, platform.scratch_files};
    }
    EXPECT_EQ(outcomes[1].status.ok(), outcomes[0].status.ok());
    EXPECT_TRUE(outcomes[1].printer == outcomes[0].printer)
        << outcomes[1].printer.size() << " bytes against "
        << outcomes[0].printer.size();
    EXPECT_EQ(outcomes[1].messages, outcomes[0].messages);
    EXPECT_EQ(outcomes[1].errors, outcomes[0].errors);
    EXPECT_EQ(pages[1].back(), pages[0].back());
    EXPECT_GT(pages[0].back(), 100);
  }
}

TEST(ListJob, AStopIsTheJobsStatus) {
  FakePlatform platform;
  platform.files["big.txt"] = FakeFile{std::string(100000, 'x'), 4096};
  StopRequest stop;
  platform.printer.fail_after_bytes = 1000;
  platform.printer.stop_after_bytes = &stop;
  platform.printer.finishes = false;
  PrinterStream printer(platform.printer);
  ListingContext context{printer, platform, stop};
  Status status =
      list_job({{document(DocumentSource::file("big.txt"), "B")}, {}, 1},
               context);
  EXPECT_TRUE(status.is_interrupted());
  EXPECT_EQ(status.signal(), 2);
  EXPECT_EQ(platform.printer.cancels, 1);
}

}  // namespace
}  // namespace zep
