#ifndef ZEP_CLI_OPTION_SCAN_H_
#define ZEP_CLI_OPTION_SCAN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "listing/listing_options.h"

namespace zep {

// Applies the options that end the argument list ("-h", "-n", "-q", "-l",
// each a whole argument; any other argument starting with '-' is passed
// over) and returns how many arguments before them are file names. The scan
// runs from the last argument back and stops at the first one that does not
// start with '-'.
std::size_t scan_options(const std::vector<std::string>& args,
                         ListingOptions& options);

}  // namespace zep

#endif  // ZEP_CLI_OPTION_SCAN_H_
