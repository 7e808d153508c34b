#include "cli/run.h"

#include "cli/banner.h"
#include "cli/option_scan.h"
#include "listing/list_file.h"
#include "platform/interrupt.h"
#include "printer/escp.h"

namespace zep {
namespace {

void report_printer_failure(ListingContext& context) {
  context.console.error(context.printer.error()->message + "\n");
}

// Leaves the printer in a known state where it still takes bytes: what was
// buffered, then the reset sequence. A command or the spooler is cancelled
// instead, so that no partial job prints.
int stop_for_interrupt(ListingContext& context, int signal) {
  PrinterStream& printer = context.printer;
  if (printer.is_open() && printer.finishes_on_interrupt()) {
    send_job_reset(printer);
    if (!printer.close())
      report_printer_failure(context);
  } else {
    printer.cancel(signal);
  }
  return 128 + signal;
}

}  // namespace

int run(const std::vector<std::string>& args, ListingContext& context) {
  ListingOptions options;
  show_banner(context.console);
  if (args.empty()) {
    show_usage(context.console);
    return 0;
  }

  std::size_t file_count = scan_options(args, options);
  int status = 0;
  for (std::size_t i = 0; i < file_count; ++i) {
    options.file_name = args[i];
    ListResult result = list_file(options, context);
    if (result == ListResult::interrupted || pending_interrupt())
      return stop_for_interrupt(context, pending_interrupt());
    if (result == ListResult::printer_failed)
      break;
    if (result != ListResult::listed)
      status = 1;
  }
  if (!context.printer.close()) {
    report_printer_failure(context);
    status = 1;
  }
  return status;
}

}  // namespace zep
