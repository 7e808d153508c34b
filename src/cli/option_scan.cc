/*
 * Applies the options at the tail of an argument list and counts the arguments before them.
 */
#include "cli/option_scan.h"

namespace zep {
namespace {

void apply_option(const std::string& arg, ListingOptions& options) {
  if (arg == "-h")
    options.page_headers = true;
  else if (arg == "-n")
    options.line_numbers = true;
  else if (arg == "-q")
    options.nlq = true;
  else if (arg == "-l")
    options.no_final_eject = true;
}

}  // namespace

std::size_t scan_options(const std::vector<std::string>& args,
                         ListingOptions& options) {
  // One past the argument being looked at, so it ends as the count: {"a", "-q"} gives 1.
  std::size_t files = args.size();
  while (files > 0 && args[files - 1].starts_with('-')) {
    apply_option(args[files - 1], options);
    --files;
  }
  return files;
}

}  // namespace zep
