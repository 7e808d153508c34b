#include "platform/stage_threads.h"

#include "platform/helper_thread.h"

namespace zep::os {
namespace {

// The read-ahead of a file needs a core beside the listing's and the
// writer's: on two, the three took turns, and the reads' hand-overs (a
// wake-up for every two blocks) cost more CPU and time than the kernel's
// own read-ahead into the page cache, which the listing then reads
// itself. That of a decoded file takes the decoding off the listing's
// core, which pays on two.
constexpr unsigned kCoresForReadAhead = 3;
constexpr unsigned kCoresForDecodingAhead = 2;
// Pieces need a reader beside their workers and the listing: below this
// many cores they would take the listing's core.
constexpr unsigned kCoresForPieces = 4;
// Two: one decoder was the slowest of the listing's stages, and with two
// the listing is again; two lay out rows faster than the pages take them.
constexpr std::size_t kPieceWorkers = 2;

}  // namespace

StageThreads stage_threads(InputKind input, unsigned cores) {
  StageThreads plan;
  if (cores < 2)
    return plan;
  plan.block_writer = true;
  plan.utf8_checkers = cores;
  if (input == InputKind::stream ||
      cores < (input == InputKind::decoded_file ? kCoresForDecodingAhead
                                                : kCoresForReadAhead))
    return plan;
  plan.read_ahead = true;
  if (cores >= kCoresForPieces)
    plan.piece_workers = kPieceWorkers;
  return plan;
}

StageThreads stage_threads(InputKind input) {
  static const unsigned cores = usable_cores();
  return stage_threads(input, cores);
}

}  // namespace zep::os
