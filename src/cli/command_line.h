#ifndef ZEP_CLI_COMMAND_LINE_H_
#define ZEP_CLI_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "listing/listing_options.h"

namespace zep {

// What the expanded arguments ask of a run, read once.
struct CommandLine {
  enum class Action {
    list,     // list `files` (none, when every argument was an option)
    usage,    // no arguments at all: the usage text
    help,     // "--help" alone: the help text, no banner
    version,  // "--version" alone: the version, no banner
  };
  Action action = Action::list;
  std::vector<std::string> files;  // in command-line order
  ListingOptions options;          // file_name left empty
};

// Options end the argument list: "-h", "-n", "-q", "-l", each a whole
// argument, taken from the last argument back to the first that does not
// start with '-'; any other argument starting with '-' there is passed over
// without a word, as the DOS program did. So "-hn" is nothing, and "-h"
// before a file name is a file name. "--help" and "--version" count only
// as the one argument of the run.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace zep

#endif  // ZEP_CLI_COMMAND_LINE_H_
