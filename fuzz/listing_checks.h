#ifndef ZEP_FUZZ_LISTING_CHECKS_H_
#define ZEP_FUZZ_LISTING_CHECKS_H_

#include <string_view>

#include "listing/listing_options.h"

namespace zep::fuzzing {

// Aborts unless `out`, what reached the printer for `file` listed with
// `options` (named F.TXT, at 9:05 on 7 March 1990), is framed by the set-up
// and reset sequences, breaks pages only when full, and holds every byte of
// the text once and in order, with nothing added but line numbers, headers
// and form feeds.
void check_listing(const ListingOptions& options, std::string_view file,
                   std::string_view out);

}  // namespace zep::fuzzing

#endif  // ZEP_FUZZ_LISTING_CHECKS_H_
