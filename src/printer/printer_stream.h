#ifndef ZEP_PRINTER_PRINTER_STREAM_H_
#define ZEP_PRINTER_PRINTER_STREAM_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer_destination.h"
#include "printer/block_writer.h"
#include "util/aligned_buffer.h"
#include "util/status.h"
#include "util/stop_request.h"

namespace zep {

// The byte stream to the printer. Bytes are kept in order and passed on in
// large writes; the destination is opened by the first byte, so a run that
// prints nothing never opens it. The first failure (or interrupt) sticks:
// after it, writes are dropped and ok() is false, and error() says what
// happened.
//
// Given the run's stop request, and a destination that can be written from
// any thread, full blocks go to the destination from a thread of their
// own while the listing goes on; flush() still returns only once every
// byte before it was handed over.
class PrinterStream {
 public:
  static constexpr std::size_t kBufferSize = 128 * 1024;
  static constexpr std::size_t kThreadedBlockSize = 1024 * 1024;
  static constexpr std::size_t kThreadedBlocks = 3;

  // `buffer_size` bytes are handed on at a time; with a thread, blocks of
  // `writer_block_size`, `writer_blocks` of them in turn.
  explicit PrinterStream(PrinterDestination& destination,
                         std::size_t buffer_size = kBufferSize,
                         const StopRequest* stop = nullptr,
                         std::size_t writer_blocks = kThreadedBlocks,
                         std::size_t writer_block_size = kThreadedBlockSize);
  ~PrinterStream();

  void write(std::string_view bytes) {
    if (bytes.size() <= limit_ - used_) {
      std::memcpy(block_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    write_slow(bytes);
  }

  // Room for `size` (at most the buffer's size) more bytes, to be filled and then
  // committed; null when the stream has failed. One bounds check for text
  // put together from parts.
  char* reserve(std::size_t size) {
    if (size <= limit_ - used_)
      return block_ + used_;
    return reserve_slow(size);
  }
  void commit(std::size_t size) { used_ += size; }
  // How much room a successful reserve() gave: at least what was asked.
  std::size_t room() const { return limit_ - used_; }

  // Hands everything written so far to the destination, and waits until
  // it has taken it.
  bool flush();
  // Flushes and closes the destination, if it was ever opened.
  bool close();

  // After an interrupt, for a destination that finishes on one: hands it
  // what is buffered (and what an interrupted write left), then `tail`, and
  // closes it. `waiting` is called once if the destination keeps us waiting.
  bool finish_after_interrupt(std::string_view tail,
                              const std::function<void()>& waiting);
  // After an interrupt: drops what is buffered and cancels the destination.
  void cancel(int signal);

  bool is_open() const { return open_; }
  std::string completion_note() const {
    return destination_.completion_note();
  }
  bool finishes_on_interrupt() const {
    return destination_.finishes_on_interrupt();
  }
  bool ok() const { return error_.ok(); }
  const Status& error() const { return error_; }

 private:
  void write_slow(std::string_view bytes);
  char* reserve_slow(std::size_t size);
  bool open();
  // Passes the full block on, without waiting for it to be written.
  bool hand_on();
  // Writes the block being filled on this thread.
  bool write_here();
  void write_failed(const Status& status);
  // Stops the writer thread: the bytes it had not written, in order.
  std::string stop_writer();

  PrinterDestination& destination_;
  std::size_t buffer_size_;
  const StopRequest* stop_;
  const std::size_t writer_blocks_;
  const std::size_t writer_block_size_;
  // Not zeroed: a listing of a small file should not pay for clearing it.
  AlignedBuffer buffer_;
  std::unique_ptr<BlockWriter> writer_;
  char* block_;  // being filled: buffer_, or one of the writer's blocks
  std::size_t used_ = 0;
  // Room in the buffer; 0 until the destination is open, so that the first
  // write takes the slow path and opens it.
  std::size_t limit_ = 0;
  bool open_tried_ = false;
  bool open_ = false;
  Status error_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_PRINTER_STREAM_H_
