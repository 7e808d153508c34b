// zep-filter: ZEP's listing as a CUPS filter, so that a text job sent to an
// ESC/P queue prints as text-mode ESC/P: framed, paginated, in draft or
// NLQ. CUPS runs it as
//   zep-filter job-id user title copies options [file]
// with the document in `file`, or on standard input when there is none,
// and takes the printer stream from standard output. The job's title
// stands in the page header; the document is made code page 437 (from
// UTF-8 when it is UTF-8 throughout, unless the job says otherwise) and
// fitted to the paper.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "listing/driver_job.h"
#include "filter/filter_platform.h"
#include "filter/job_options.h"
#include "listing/list_job.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "printer/printer_stream.h"
#include "util/source_date_epoch.h"

namespace {

int usage() {
  std::fputs("Usage: zep-filter job-id user title copies options [file]\n"
             "A CUPS filter: the scheduler runs it for text jobs on a queue "
             "made from a ZEP PPD.\n",
             stderr);
  return 1;
}

zep::PlatformOptions platform_options() {
  zep::PlatformOptions options;
  options.messages_to_stderr = true;
  // A reproducible header date, as for zep; a value that is not a time is
  // passed over.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    options.fixed_time = zep::parse_source_date_epoch(epoch);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zep;
  if (argc < 6 || argc > 7)
    return usage();
  StopRequest stop;
  os::prepare_process(stop);
  FilterPlatform platform(make_platform(platform_options(), stop));
  Console& console = platform.console();

  JobOptions options;
  std::vector<std::string> warnings;
  if (Status parsed = parse_job_options(argv[4], argv[5], &options, &warnings);
      !parsed.ok()) {
    console.error(parsed.message());
    return 1;
  }
  for (const std::string& warning : warnings)
    platform.warn(warning);
  // Standard input is a stream: opened once, however many copies.
  std::unique_ptr<InputFile> standard_input;
  DocumentSource source = DocumentSource::file(argc == 7 ? argv[6] : "");
  if (argc == 6) {
    if (Status opened = platform.open_input_file("/dev/stdin", &standard_input);
        !opened.ok()) {
      console.error("Cannot read standard input: " + opened.message());
      return 1;
    }
    source = DocumentSource::open_stream(*standard_input, "standard input");
  }
  Job job = make_driver_job(options, source, argv[3], platform);

  std::unique_ptr<PrinterDestination> destination = platform.make_destination(
      {PrinterSetting::Kind::standard_output, ""}, {});
  // Three blocks of 512 KB for the writer: as fast as two of 1 MB, now
  // that the rows are laid out ahead of their pages, and half a megabyte
  // less at the peak; two of 512 KB left the pages waiting for the writer.
  constexpr std::size_t kWriterBlocks = 3;
  constexpr std::size_t kWriterBlockSize = 512 * 1024;
  PrinterStream printer(*destination, PrinterStream::kBufferSize, &stop,
                        kWriterBlocks, kWriterBlockSize);
  ListingContext context{printer, platform, stop};
  context.pages_finished = [&platform](std::int64_t first, std::int64_t last) {
    platform.pages_finished(first, last);
  };
  Status listed = list_job(job, context);
  // A log that cannot be written fails the job, as for zep; the scheduler
  // that should read it can be told nothing more.
  Status logged = console.finish();
  if (listed.is_interrupted())
    os::end_by_signal(listed.signal());
  return listed.ok() && logged.ok() ? 0 : 1;
}
