#ifndef ZEP_LISTING_PAGE_INPUT_H_
#define ZEP_LISTING_PAGE_INPUT_H_

#include <memory>

#include "listing/document_input.h"
#include "listing/listing_options.h"
#include "platform/input_file.h"

namespace zep {

// What a page writer reads of a document's text: the text itself, or the
// rows FittedPageWriter lays out of it, unpaged, for FittedPages.
struct PageInput {
  std::unique_ptr<InputFile> file;
  bool in_rows = false;
};

// The text as the page writer for `options` reads it. A file for the
// plan's helper threads (open_document's *on_threads) is laid out in
// rows in pieces, by workers of their own (rows_in_pieces), when its
// pages are fitted rows without numbers and os::stage_threads gives it
// workers; else it is read ahead (read_ahead). Elsewhere, and where no
// thread can be had, the text is read as it is.
PageInput page_input(std::unique_ptr<InputFile> text, bool on_threads,
                     const ListingOptions& options, const ReadAheadPlan& plan);

}  // namespace zep

#endif  // ZEP_LISTING_PAGE_INPUT_H_
