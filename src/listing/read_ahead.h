#ifndef ZEP_LISTING_READ_AHEAD_H_
#define ZEP_LISTING_READ_AHEAD_H_

#include <cstddef>
#include <memory>

#include "platform/input_file.h"

namespace zep {

// Reads `file` on a helper thread, up to `blocks` reads of `block_size`
// ahead of its reader, who is handed them where they lie (read_view): the
// kernel's copy of the next block, and a decoder's work on it, overlap the
// listing of this one. For a regular file only: reading past a Ctrl-Z
// there takes nothing that anyone else would read, where from a pipe or a
// terminal it would. A read error comes after the bytes read before it,
// and ends the file. Null when no thread can be had: `file` is then
// given back in *file.
std::unique_ptr<InputFile> read_ahead(std::unique_ptr<InputFile>* file,
                                      std::size_t block_size,
                                      std::size_t blocks);

}  // namespace zep

#endif  // ZEP_LISTING_READ_AHEAD_H_
