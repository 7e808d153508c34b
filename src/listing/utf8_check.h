#ifndef ZEP_LISTING_UTF8_CHECK_H_
#define ZEP_LISTING_UTF8_CHECK_H_

#include <cstddef>
#include <cstdint>

#include "platform/input_file.h"

namespace zep {

// How a file is cut for checking on several threads.
struct Utf8CheckPlan {
  std::size_t piece = 4 * 1024 * 1024;  // bytes a thread takes at a time
  unsigned threads = 0;                 // at most; 0: as many as pay
};

// Whether `file` is well-formed UTF-8 from `offset` to its end. A regular
// file is cut in pieces that threads check at once; the rest is read
// through from where it stands, `offset` bytes passed over. A file that
// cannot be read, or a stop, says nothing here: true, and the listing's
// own read fails or stops.
bool is_utf8_from(InputFile& file, std::uint64_t offset,
                  const Utf8CheckPlan& plan = {});

}  // namespace zep

#endif  // ZEP_LISTING_UTF8_CHECK_H_
