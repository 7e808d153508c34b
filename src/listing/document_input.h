#ifndef ZEP_LISTING_DOCUMENT_INPUT_H_
#define ZEP_LISTING_DOCUMENT_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "listing/job.h"
#include "platform/platform.h"
#include "util/status.h"

namespace zep {

// A path that is a regular file of at least `from` bytes is read on
// helper threads, where os::stage_threads gives them: what such a file
// has decoded is decoded in pieces, by workers of its own
// (decode_in_pieces), and the page side reads it ahead, `blocks` reads of
// `block_size` ahead of its reader, or lays it out in pieces
// (page_input.h). Elsewhere the file is read on the caller's thread.
struct ReadAheadPlan {
  std::uint64_t from = 0;
  std::size_t block_size = 0;
  std::size_t blocks = 0;
};

// The reader of a document's text, decoded as its source says (a path or
// a block of memory that is decoded only when it is UTF-8 throughout is
// told so where it first needs to be: a stream is decided before it is
// listed). With `ahead`, *on_threads says whether it is a file for the
// plan's helper threads. Only a path can fail to open; the failure's
// message is the reason alone.
[[nodiscard]] Status open_document(const DocumentSource& source,
                                   Platform& platform,
                                   std::unique_ptr<InputFile>* file,
                                   const ReadAheadPlan* ahead = nullptr,
                                   bool* on_threads = nullptr);

}  // namespace zep

#endif  // ZEP_LISTING_DOCUMENT_INPUT_H_
