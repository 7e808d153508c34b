#ifndef ZEP_LISTING_DECODE_IN_PIECES_H_
#define ZEP_LISTING_DECODE_IN_PIECES_H_

#include <cstddef>
#include <memory>

#include "listing/job.h"
#include "platform/input_file.h"

namespace zep {

// Decodes `file` on `workers` helper threads, a piece each at a time, and
// hands the text out in order, where it lies (read_view). The pieces are
// read in turn, about `piece_size` bytes each, and each is cut before its
// last ASCII byte, or where it has none before its last byte from 0xC2 to
// 0xCB: no character joins what comes before such a byte (it starts no
// mark, nor finishes a character left unfinished), so `decode` makes of
// each piece on its own what it makes of the pieces in a row. A piece with
// neither in four times `piece_size` (text of other scripts with no space
// and no line end) is not cut, and the rest of the file is decoded in turn
// by the reader. A read error comes after all that was read before it. For
// a regular file only, as read_ahead. Null when no thread can be had:
// `file` is then given back in *file.
std::unique_ptr<InputFile> decode_in_pieces(std::unique_ptr<InputFile>* file,
                                            InputDecoder decode,
                                            std::size_t piece_size,
                                            std::size_t workers);

}  // namespace zep

#endif  // ZEP_LISTING_DECODE_IN_PIECES_H_
