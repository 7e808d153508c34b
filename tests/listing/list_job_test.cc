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

const std::string kSetup(escp::kSetupDraft);
const std::string kReset(escp::kReset);

std::string page(const std::string& text) {
  return kSetup + text + kReset + "\f";
}
std::string done(const std::string& title) {
  return "Printing file: " + title + " . . . Done.\n";
}

Document document(DocumentSource source, const std::string& title) {
  Document d{std::move(source), {}};
  d.options.file_name = title;
  return d;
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
                    "S")}};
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
          2};
  JobOutcome out = list(job, platform);
  EXPECT_EQ(out.status.message(),
            "Cannot keep standard input for 2 copies: /tmp: No space left on "
            "device");
  EXPECT_EQ(out.errors, out.status.message() + "\n");
  EXPECT_EQ(out.printer, "");
  EXPECT_EQ(platform.printer.opens, 0);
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
      list_job({{document(DocumentSource::file("big.txt"), "B")}}, context);
  EXPECT_TRUE(status.is_interrupted());
  EXPECT_EQ(status.signal(), 2);
  EXPECT_EQ(platform.printer.cancels, 1);
}

}  // namespace
}  // namespace zep
