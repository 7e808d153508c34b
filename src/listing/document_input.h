#ifndef ZEP_LISTING_DOCUMENT_INPUT_H_
#define ZEP_LISTING_DOCUMENT_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "listing/job.h"
#include "listing/listing_options.h"
#include "platform/platform.h"
#include "util/status.h"

namespace zep {

// Reading a path that is a regular file of at least `from` bytes on
// helper threads (read_ahead), `blocks` reads of `block_size` ahead of its
// reader. What such a file has decoded is decoded in pieces, by workers
// of its own (decode_in_pieces), so that the kernel's copy, the decoding
// and the listing each have threads.
//
// With `rows`, such a file is laid out in unpaged rows for those options
// instead (rows_in_pieces), its pieces read on a thread of their own.
// Each of these stages runs only where os::stage_threads gives it
// threads; elsewhere the file is read on the caller's thread.
struct ReadAheadPlan {
  std::uint64_t from = 0;
  std::size_t block_size = 0;
  std::size_t blocks = 0;
  const ListingOptions* rows = nullptr;
};

// The reader of a document's bytes, decoded as its source says (a path or
// a block of memory that is decoded only when it is UTF-8 throughout is
// told so where it first needs to be: a stream is decided before it is
// listed), and read ahead as `ahead` says, when it is given; *text_in_rows
// says whether it hands out the text's rows, laid out unpaged for
// FittedPages, rather than the text. Only a path can fail to open; the
// failure's message is the reason alone.
[[nodiscard]] Status open_document(const DocumentSource& source,
                                   Platform& platform,
                                   std::unique_ptr<InputFile>* file,
                                   const ReadAheadPlan* ahead = nullptr,
                                   bool* text_in_rows = nullptr);

}  // namespace zep

#endif  // ZEP_LISTING_DOCUMENT_INPUT_H_
