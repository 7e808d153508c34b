// zep-filter: ZEP's listing as a CUPS filter, so that a text job sent to an
// ESC/P queue prints as text-mode ESC/P: framed, paginated, in draft or
// NLQ. CUPS runs it as
//   zep-filter job-id user title copies options [file]
// with the document in `file`, or on standard input when there is none,
// and takes the printer stream from standard output.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "filter/filter_platform.h"
#include "filter/job_options.h"
#include "cli/environment.h"
#include "cli/run.h"
#include "listing/list_file.h"
#include "platform/platform.h"
#include "printer/printer_stream.h"

namespace {

namespace fs = std::filesystem;

// A document on standard input can be read once; for more copies it is
// kept in a file first, removed at the end.
class SpooledInput {
 public:
  ~SpooledInput() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  // The standard input's bytes in a file of their own; false when that
  // cannot be written.
  bool spool(std::string* path) {
    std::error_code error;
    fs::path directory = fs::temp_directory_path(error);
    if (error)
      return false;
    std::random_device random;
    path_ = directory / ("zep-filter-" + std::to_string(random()) + "-" +
                         std::to_string(random()));
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << std::cin.rdbuf();
    out.close();
    *path = path_.string();
    return static_cast<bool>(out) || std::cin.eof();
  }

 private:
  fs::path path_;
};

int usage() {
  std::fputs("Usage: zep-filter job-id user title copies options [file]\n"
             "A CUPS filter: the scheduler runs it for text jobs on a queue "
             "made from a ZEP PPD.\n",
             stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zep;
  if (argc < 6 || argc > 7)
    return usage();
  StopRequest stop;
  prepare_process(stop);
  std::string document = argc == 7 ? argv[6] : "/dev/stdin";

  JobOptions job;
  // SOURCE_DATE_EPOCH makes the header's date reproducible, as for zep; a
  // value that is not a time is passed over.
  PlatformOptions platform_options;
  platform_options.messages_to_stderr = true;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    platform_options.fixed_time = parse_source_date_epoch(epoch);
  std::unique_ptr<Platform> system = make_platform(platform_options, stop);
  Status parsed = parse_job_options(argv[4], argv[5], &job);
  if (!parsed.ok()) {
    system->console().error("ERROR: " + parsed.message() + "\n");
    return 1;
  }
  SpooledInput spooled;
  if (argc == 6 && job.copies > 1 && !spooled.spool(&document)) {
    system->console().error(
        "ERROR: Cannot keep the document for more copies: no temporary "
        "directory to write it to\n");
    return 1;
  }

  FilterPlatform platform(std::move(system), document);
  std::string title = argv[3];
  ListingOptions options = job.listing;
  options.graphics_table = true;
  options.file_name = title.empty() ? "(untitled)" : title;
  std::unique_ptr<PrinterDestination> destination = platform.make_destination(
      {PrinterSetting::Kind::standard_output, ""}, {});
  PrinterStream printer(*destination);
  ListingContext context{printer, platform, stop};

  int status = 0;
  for (int copy = 0; copy < job.copies && status == 0; ++copy) {
    ListResult result = list_file(options, context);
    // A cancelled job still leaves the printer reset.
    if (result == ListResult::interrupted) {
      stop_for_interrupt(context);
      break;
    }
    if (result != ListResult::listed)
      status = 1;
  }
  if (!stop.pending() && !printer.close()) {
    platform.console().error(printer.error().message());
    status = 1;
  }
  platform.console().finish();
  if (stop.pending())
    end_by_signal(stop.signal());
  return status;
}
