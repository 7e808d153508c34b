#ifndef ZEP_CLI_RUN_H_
#define ZEP_CLI_RUN_H_

#include <string>
#include <vector>

#include "listing/listing_context.h"

namespace zep {

// One run of zep over the expanded arguments (the program's name left
// out): the banner, the usage text when there are no arguments, then each
// named file listed with the trailing options. Returns the exit status: 0
// when every named file was listed (or none was named), 1 when any could
// not be, or the printer failed; a printer failure ends the run at once.
// SIGINT or SIGTERM (once caught) end it too, with 128 + the signal.
int run(const std::vector<std::string>& args, ListingContext& context);

}  // namespace zep

#endif  // ZEP_CLI_RUN_H_
