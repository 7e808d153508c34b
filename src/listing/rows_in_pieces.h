#ifndef ZEP_LISTING_ROWS_IN_PIECES_H_
#define ZEP_LISTING_ROWS_IN_PIECES_H_

#include <memory>

#include "listing/listing_options.h"
#include "platform/input_file.h"

namespace zep {

// The text of `file` laid out in unpaged rows, as FittedPageWriter lays
// them out for `options` (which outlive the reader), for FittedPages to
// page: line numbers aside, a line's rows owe nothing to the lines before
// it, so pieces cut after a line end are laid out on helper threads at
// once, as read_in_pieces reads them, by `workers`. Null when no thread
// can be had: `file` is then given back in *file.
std::unique_ptr<InputFile> rows_in_pieces(std::unique_ptr<InputFile>* file,
                                          const ListingOptions& options,
                                          std::size_t workers);

}  // namespace zep

#endif  // ZEP_LISTING_ROWS_IN_PIECES_H_
