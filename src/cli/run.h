#ifndef ZEP_CLI_RUN_H_
#define ZEP_CLI_RUN_H_

#include "cli/command_line.h"
#include "listing/listing_context.h"

namespace zep {

// One run of zep: the banner, then the usage text, the help, the version,
// or each named file listed with the options, as one job. Returns the exit
// status: 0 when every named file was listed (or none was named), 1 when
// any could not be, or the printer failed; a printer failure ends the run
// at once. A stop request ends it too, with 128 + its signal, once the
// printer has been left as it should be.
[[nodiscard]] int run(const CommandLine& line, ListingContext& context);

}  // namespace zep

#endif  // ZEP_CLI_RUN_H_
