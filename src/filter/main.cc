// zep-filter: ZEP's listing as a CUPS filter, so that a text job sent to an
// ESC/P queue prints as text-mode ESC/P: framed, paginated, in draft or
// NLQ. CUPS runs it as
//   zep-filter job-id user title copies options [file]
// with the document in `file`, or on standard input when there is none,
// and takes the printer stream from standard output. The job's title
// stands in the page header; the document is made code page 437 (from
// UTF-8 when it is UTF-8 throughout, unless the job says otherwise) and
// fitted to the paper.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "filter/filter_platform.h"
#include "filter/job_options.h"
#include "listing/document_input.h"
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

// UTF-8 and Latin-1 are made code page 437, the printer's table; Auto
// decides from the whole document.
void set_decoder(zep::InputEncoding encoding, zep::DocumentSource* source) {
  using zep::InputEncoding;
  switch (encoding) {
    case InputEncoding::detect:
      source->decode_only_utf8 = true;
      [[fallthrough]];
    case InputEncoding::utf8:
      source->decoder = zep::os::utf8_to_pc437;
      break;
    case InputEncoding::latin1:
      source->decoder = zep::os::latin1_to_pc437;
      break;
    case InputEncoding::pc437:
      break;
  }
}

// A job's title as the header prints it: CUPS gives it in UTF-8, the
// printer takes code page 437, as the text.
std::string pc437(const std::string& title, zep::Platform& platform) {
  zep::DocumentSource source = zep::DocumentSource::memory(title, "title");
  source.decoder = zep::os::utf8_to_pc437;
  std::unique_ptr<zep::InputFile> decoded;
  std::string out;
  if (!zep::open_document(source, platform, &decoded).ok())
    return title;
  char block[512];
  std::size_t count = 0;
  do {
    if (!decoded->read(block, sizeof block, &count).ok())
      return title;
    out.append(block, count);
  } while (count > 0);
  return out;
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
  set_decoder(options.encoding, &source);
  Job job{{{source, *argv[3] ? argv[3] : "(untitled)"}},
          options.listing,
          options.copies};
  job.options.graphics_table = true;
  job.options.printed_name = pc437(job.documents[0].title, platform);

  std::unique_ptr<PrinterDestination> destination = platform.make_destination(
      {PrinterSetting::Kind::standard_output, ""}, {});
  PrinterStream printer(*destination);
  ListingContext context{printer, platform, stop};
  context.page_finished = [&platform](std::int64_t page) {
    platform.page_finished(page);
  };
  Status listed = list_job(job, context);
  // A log that cannot be written fails the job, as for zep; the scheduler
  // that should read it can be told nothing more.
  Status logged = console.finish();
  if (listed.is_interrupted())
    os::end_by_signal(listed.signal());
  return listed.ok() && logged.ok() ? 0 : 1;
}
