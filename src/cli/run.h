#ifndef ZEP_CLI_RUN_H_
#define ZEP_CLI_RUN_H_

#include "cli/command_line.h"
#include "listing/listing_context.h"

namespace zep {

// One run of zep: the banner, then the usage text, the help, the version,
// or each named file listed with the options. Returns the exit status: 0
// when every named file was listed (or none was named), 1 when any could
// not be, or the printer failed; a printer failure ends the run at once. A
// stop request ends it too, with 128 + its signal, once the printer has
// been left as it should be.
int run(const CommandLine& line, ListingContext& context);

// What the printer gets when a stop is requested: a file or device what
// was buffered and the reset sequence, a command or the spooler cancelled.
// Returns 128 + the stop's signal.
int stop_for_interrupt(ListingContext& context);

}  // namespace zep

#endif  // ZEP_CLI_RUN_H_
