#include "cli/run.h"

#include "cli/banner.h"
#include "cli/option_scan.h"
#include "listing/list_file.h"

namespace zep {
namespace {

void report_printer_failure(ListingContext& context) {
  context.console.error(context.printer.error()->message + "\n");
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
