#ifndef ZEP_PRINTER_BLOCK_WRITER_H_
#define ZEP_PRINTER_BLOCK_WRITER_H_

// The printer stream's full blocks, handed to the destination on a thread
// of their own, so that the kernel's copy of one block overlaps the
// listing of the next. Blocks are written in the order given; the first
// failure sticks and every block after it is dropped, as on one thread.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/pipeline_stage.h"
#include "platform/printer_destination.h"
#include "util/aligned_buffer.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep {

class BlockWriter {
 public:
  // Null when no thread can be had: the stream then writes itself.
  static std::unique_ptr<BlockWriter> start(PrinterDestination& destination,
                                            const StopRequest& stop,
                                            std::size_t block_size,
                                            std::size_t blocks);
  BlockWriter(PrinterDestination& destination, const StopRequest& stop,
              std::size_t block_size, std::size_t blocks);
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  std::size_t block_size() const { return block_size_; }
  // A block to fill, for the stream's first.
  char* first_block();
  // Queues the `used` bytes of *block and gives a free block in its place,
  // waiting for one; the first failure of any write so far, if there was
  // one (the block is then dropped).
  Status hand_on(char** block, std::size_t used);
  // Waits until every block queued is written.
  Status drain();
  // Stops the thread, a blocked write with it once a stop is pending: the
  // bytes of the blocks not written, in order.
  std::string take_back();

 private:
  struct Block {
    std::unique_ptr<AlignedBuffer> data;
    std::size_t used = 0;
  };
  void run();
  Block& block(std::uint64_t slot) { return blocks_[slot % blocks_.size()]; }

  PrinterDestination& destination_;
  const StopRequest& stop_;
  const std::size_t block_size_;
  std::vector<Block> blocks_;
  // Wakes a blocked write once a stop is pending.
  const os::StageRing::Nudge nudge_;
  bool taken_back_ = false;
  os::StageRing ring_;
  os::PipelineStage stage_;  // last: stopped before the rest goes
};

}  // namespace zep

#endif  // ZEP_PRINTER_BLOCK_WRITER_H_
