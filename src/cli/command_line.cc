/*
 * Sorts a run's arguments into one of four actions. For a listing it takes options off the end of
 * the list, and what stands before them becomes the files.
 */
#include "cli/command_line.h"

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

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) {
    line.action = CommandLine::Action::usage;
    return line;
  }
  if (args.size() == 1 && args[0] == "--help") {
    line.action = CommandLine::Action::help;
    return line;
  }
  if (args.size() == 1 && args[0] == "--version") {
    line.action = CommandLine::Action::version;
    return line;
  }
  std::size_t files = args.size();
  // With {"a.txt", "-n", "-x"}, files falls from 3 to 1: "-x" changes nothing, "-n" sets
  // line_numbers, and "a.txt" stays.
  while (files > 0 && args[files - 1].starts_with('-')) {
    apply_option(args[files - 1], line.options);
    --files;
  }
  line.files.assign(args.begin(), args.begin() + static_cast<long>(files));
  return line;
}

}  // namespace zep
