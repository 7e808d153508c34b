#ifndef ZEP_PRINTER_BLOCK_WRITER_H_
#define ZEP_PRINTER_BLOCK_WRITER_H_

// The printer stream's full blocks, handed to the destination on a thread
// of their own, so that the kernel's copy of one block overlaps the
// listing of the next. Blocks are written in the order given; the first
// failure sticks and every block after it is dropped, as on one thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/printer_destination.h"
#include "platform/helper_thread.h"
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
  struct Queued {
    char* block;
    std::size_t used;
  };
  void run();
  // Waits until `done`, waking a blocked write whenever a stop is pending.
  template <typename Done>
  void wait(std::unique_lock<std::mutex>& lock, Done done);

  PrinterDestination& destination_;
  const StopRequest& stop_;
  const std::size_t block_size_;
  std::vector<std::unique_ptr<AlignedBuffer>> blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queued_;
  std::vector<char*> free_;
  bool writing_ = false;
  bool stopping_ = false;
  Status failed_;
  std::unique_ptr<os::HelperThread> thread_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_BLOCK_WRITER_H_
