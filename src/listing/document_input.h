#ifndef ZEP_LISTING_DOCUMENT_INPUT_H_
#define ZEP_LISTING_DOCUMENT_INPUT_H_

#include <cstdint>
#include <memory>

#include "listing/job.h"
#include "platform/platform.h"
#include "util/status.h"

namespace zep {

// The reader of a document's bytes, decoded as its source says (a path or
// a block of memory that is decoded only when it is UTF-8 throughout is
// told so where it first needs to be: a stream is decided before it is
// listed). Only a path can fail to open; the failure's message is the
// reason alone. *regular_size, when asked for, is the size of a path that
// is a regular file, else 0.
[[nodiscard]] Status open_document(const DocumentSource& source,
                                   Platform& platform,
                                   std::unique_ptr<InputFile>* file,
                                   std::uint64_t* regular_size = nullptr);

}  // namespace zep

#endif  // ZEP_LISTING_DOCUMENT_INPUT_H_
