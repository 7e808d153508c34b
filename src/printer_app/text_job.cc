#include "printer_app/text_job.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "listing/driver_job.h"
#include "listing/list_job.h"
#include "platform/console_platform.h"
#include "platform/input_file.h"
#include "printer/printer_stream.h"
#include "printer_app/device_destination.h"
#include "printer_app/drivers.h"
#include "printer_app/form_run.h"
#include "printer_app/job_log_console.h"
#include "printer_app/vendor_options.h"
#include "util/source_date_epoch.h"

namespace zep {
namespace {

PlatformOptions platform_options() {
  PlatformOptions options;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    options.fixed_time = parse_source_date_epoch(epoch);
  return options;
}

// The job's attributes, the printer's defaults filling what it leaves out.
JobOptions job_options(pappl_job_t* job, Console& console) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  ipp_t* defaults = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
  add_printer_defaults(defaults, options);
  ippDelete(defaults);
  std::vector<std::string> warnings;
  const JobOptions typed = job_options_of(*options, &warnings);
  papplJobDeletePrintOptions(options);
  for (const std::string& warning : warnings)
    console.message(warning + "\n");
  return typed;
}

}  // namespace

bool list_text_job(pappl_job_t* job, pappl_device_t* device, void*) {
  StopRequest stop;
  ConsolePlatform platform(make_platform(platform_options(), stop),
                           [job](Console&) {
                             return std::make_unique<JobLogConsole>(job);
                           });
  const JobOptions options = job_options(job, platform.console());
  const char* name = papplJobGetName(job);
  Job listing = make_driver_job(
      options, DocumentSource::file(papplJobGetFilename(job)),
      name ? name : "", platform);

  DeviceDestination destination(job, device, stop);
  PrinterStream printer(destination);
  ListingContext context{printer, platform, stop};
  pappl_printer_t* const printer_of_job = papplJobGetPrinter(job);
  if (options.listing.form_length > 0)
    context.forms.emplace(
        continue_run(printer_of_job, options.listing.form_length,
                     head_feeds(print_head(printer_of_job))));
  int pages = 0;
  // A page is completed once the printer has taken it, not when it is
  // listed: a printer that stops reading holds what the buffers took.
  context.pages_finished = [job, &pages, &printer, &destination](
                               std::int64_t first, std::int64_t last) {
    const int finished = static_cast<int>(last - first + 1);
    if (printer.flush() && destination.all_taken())
      papplJobSetImpressionsCompleted(job, finished);
    pages += finished;
  };
  Status listed = list_job(listing, context);
  // A last page left in, or pages in zep's pieces, end at no form's top.
  if (listed.ok() && context.forms && !options.listing.no_final_eject &&
      options.listing.overflow != Overflow::pieces)
    end_run_job(printer_of_job, *context.forms);
  else
    break_run(printer_of_job);
  (void)platform.console().finish();
  papplJobSetImpressions(job, pages);
  return listed.ok() || listed.is_interrupted();
}

bool copy_job_file(pappl_job_t* job, pappl_device_t* device) {
  // The job's own codes move the paper as they will.
  break_run(papplJobGetPrinter(job));
  StopRequest stop;
  std::unique_ptr<Platform> platform = make_platform({}, stop);
  JobLogConsole log(job);
  const char* path = papplJobGetFilename(job);
  std::unique_ptr<InputFile> file;
  Status status = platform->open_input_file(path, &file);
  char block[64 * 1024];
  for (std::size_t count = 1;
       status.ok() && count > 0 && !papplJobIsCanceled(job);) {
    status = file->read(block, sizeof block, &count);
    if (!status.ok() || count == 0)
      break;
    if (Status written = write_to_device(job, device, {block, count});
        !written.ok()) {
      log.error("Cannot write to printer: " + written.message());
      return false;
    }
  }
  if (!status.ok())
    log.error("Cannot read " + std::string(path) + ": " + status.message());
  return status.ok();
}

const char* sniff_document(const unsigned char* header, std::size_t size,
                           void*) {
  // Printer codes start a driver's stream: ESC and a command letter.
  std::size_t start = 0;
  while (start < size && (header[start] == 0 || header[start] == '\r' ||
                          header[start] == '\n'))
    ++start;
  if (start + 1 < size && header[start] == 0x1b && header[start + 1] >= 0x20 &&
      header[start + 1] < 0x7f)
    return kEscpFormat;
  // Else text, with codes in it or not: every control byte one that text
  // holds, and every ESC followed by a command letter.
  bool codes = false;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char byte = header[i];
    if (byte == 0x1b) {
      if (i + 1 < size && (header[i + 1] < 0x20 || header[i + 1] >= 0x7f))
        return nullptr;
      codes = true;
    } else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' &&
               byte != '\f' && byte != '\b' && byte != 0x1a) {
      return nullptr;
    }
  }
  return codes ? kEscpFormat : "text/plain";
}

}  // namespace zep
