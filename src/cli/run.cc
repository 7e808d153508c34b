#include "cli/run.h"

#include "cli/banner.h"
#include "listing/list_file.h"
#include "printer/escp.h"

namespace zep {
namespace {

void report_printer_failure(ListingContext& context) {
  const Status& error = context.printer.error();
  if (!error.ok() && !error.is_interrupted())
    context.platform.console().error(error.message() + "\n");
}

}  // namespace

// The one place that decides what the printer gets when the run is
// stopped. A device or a file is left in a known state where it still takes
// bytes: what was buffered, then the reset sequence, so that it is not left
// in elite pitch with a margin; a second interrupt, or a printer that takes
// nothing for a while, abandons that. A command or the spooler is cancelled
// instead, so that no partial job prints.
int stop_for_interrupt(ListingContext& context) {
  PrinterStream& printer = context.printer;
  int signal = context.stop.signal();
  if (printer.is_open() && printer.finishes_on_interrupt()) {
    Console& console = context.platform.console();
    auto waiting = [&console] {
      console.error("Interrupted: sending the rest of the buffer and the "
                    "reset; interrupt again to stop at once\n");
    };
    if (!printer.finish_after_interrupt(escp::kReset, waiting))
      report_printer_failure(context);
  } else {
    printer.cancel(signal);
  }
  return 128 + signal;
}

namespace {

int list_files(const CommandLine& line, ListingContext& context) {
  ListingOptions options = line.options;
  int status = 0;
  for (const std::string& file : line.files) {
    options.file_name = file;
    ListResult result = list_file(options, context);
    if (result == ListResult::interrupted)
      return stop_for_interrupt(context);
    if (result == ListResult::printer_failed)
      break;
    if (result != ListResult::listed)
      status = 1;
  }
  bool closed = context.printer.close();
  // A stop while a command or the spooler was taking the end of the job.
  if (context.stop.pending())
    return stop_for_interrupt(context);
  if (!closed) {
    report_printer_failure(context);
    status = 1;
  } else if (std::string note = context.printer.completion_note();
             !note.empty()) {
    context.platform.console().message(note);
  }
  return status;
}

}  // namespace

int run(const CommandLine& line, ListingContext& context) {
  Console& console = context.platform.console();
  switch (line.action) {
    case CommandLine::Action::help:
      show_help(console);
      return 0;
    case CommandLine::Action::version:
      show_version(console);
      return 0;
    case CommandLine::Action::usage:
      show_banner(console);
      show_usage(console);
      return 0;
    case CommandLine::Action::list:
      break;
  }
  show_banner(console);
  return list_files(line, context);
}

}  // namespace zep
