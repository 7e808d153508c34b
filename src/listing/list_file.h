#ifndef ZEP_LISTING_LIST_FILE_H_
#define ZEP_LISTING_LIST_FILE_H_

#include "listing/job.h"
#include "listing/listing_context.h"
#include "listing/listing_options.h"

namespace zep {

enum class ListResult {
  listed,
  not_opened,      // reported; nothing reached the printer
  read_failed,     // reported; what was read is listed and the job closed
  printer_failed,  // the printer stream's error says why; not yet reported
  interrupted,     // a stop was requested; nothing reported, job left open
};

// Lists the document from `source` on the printer: the set-up sequence,
// the text in pages of options.page_length lines (two fewer with headers),
// then the reset sequence and, unless no_final_eject, a form feed. The
// progress message and the page header show options.file_name; failures
// to open or read name the source.
[[nodiscard]] ListResult list_document(const DocumentSource& source,
                                       const ListingOptions& options,
                                       ListingContext& context);

// The file named options.file_name, as the command lists it.
[[nodiscard]] ListResult list_file(const ListingOptions& options,
                                   ListingContext& context);

}  // namespace zep

#endif  // ZEP_LISTING_LIST_FILE_H_
