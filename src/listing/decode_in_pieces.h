#ifndef ZEP_LISTING_DECODE_IN_PIECES_H_
#define ZEP_LISTING_DECODE_IN_PIECES_H_

#include <cstddef>
#include <memory>

#include "listing/job.h"
#include "platform/input_file.h"

namespace zep {

// Where the `size` bytes at `data` may be cut so that a reader makes of
// each side on its own what it makes of both in a row: the offset of the
// second side (at most `size`), or 0 where they may not be cut.
using PieceCut = std::size_t (*)(const char* data, std::size_t size);

// Reads `file` through readers of `make`'s making on `workers` helper
// threads, a piece each at a time, and hands out what they read in order,
// where it lies (read_view). The pieces are read from the file in turn on
// a thread of their own, about `piece_size` bytes each, and each is cut
// where `cut` says. A piece with nowhere to cut it in four times
// `piece_size` is not cut, and the rest of the file goes through one
// reader in turn, on the thread that reads this. A read error comes after
// all that was read before it. For a regular file only, as read_ahead.
// Null when no thread can be had: `file` is then given back in *file.
std::unique_ptr<InputFile> read_in_pieces(std::unique_ptr<InputFile>* file,
                                          MakeDecoder make, PieceCut cut,
                                          std::size_t piece_size,
                                          std::size_t workers);

// Decoded in pieces, each cut before its last ASCII byte, or where it has
// none before its last byte from 0xC2 to 0xCB: no character joins what
// comes before such a byte (it starts no mark, nor finishes a character
// left unfinished), so `decode` makes of each piece on its own what it
// makes of the pieces in a row.
std::unique_ptr<InputFile> decode_in_pieces(std::unique_ptr<InputFile>* file,
                                            InputDecoder decode,
                                            std::size_t piece_size,
                                            std::size_t workers);

}  // namespace zep

#endif  // ZEP_LISTING_DECODE_IN_PIECES_H_
