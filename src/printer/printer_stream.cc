#include "printer/printer_stream.h"

#include <string>

#include "platform/stage_threads.h"

namespace zep {

PrinterStream::PrinterStream(PrinterDestination& destination,
                             std::size_t buffer_size, const StopRequest* stop,
                             std::size_t writer_blocks,
                             std::size_t writer_block_size)
    : destination_(destination),
      buffer_size_(buffer_size),
      stop_(stop),
      writer_blocks_(writer_blocks),
      writer_block_size_(writer_block_size),
      buffer_(buffer_size),
      block_(buffer_.get()) {}

PrinterStream::~PrinterStream() { stop_writer(); }

bool PrinterStream::open() {
  open_tried_ = true;
  Status opened = destination_.open();
  if (!opened.ok()) {
    error_ = opened.prefixed("Cannot open printer");
    return false;
  }
  open_ = true;
  limit_ = buffer_size_;
  if (stop_ != nullptr && destination_.writes_from_any_thread() &&
      os::stage_threads(os::InputKind::stream).block_writer)
    writer_ = BlockWriter::start(destination_, *stop_, writer_block_size_,
                                 writer_blocks_);
  if (writer_) {
    block_ = writer_->first_block();
    limit_ = writer_->block_size();
  }
  return true;
}

void PrinterStream::write_slow(std::string_view bytes) {
  if (!ok() || (!open_tried_ && !open()))
    return;
  while (!bytes.empty()) {
    if (used_ == limit_ && !hand_on())
      return;
    std::size_t n = std::min(bytes.size(), limit_ - used_);
    std::memcpy(block_ + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

char* PrinterStream::reserve_slow(std::size_t size) {
  if (!ok() || (!open_tried_ && !open()))
    return nullptr;
  if (size > limit_ - used_ && (!hand_on() || size > limit_))
    return nullptr;
  return block_ + used_;
}

// No room from here on: a block kept for the rest after an interrupt
// keeps its bytes.
void PrinterStream::write_failed(const Status& status) {
  error_ = status.prefixed("Cannot write to printer");
  limit_ = used_;
}

bool PrinterStream::write_here() {
  if (!ok() || used_ == 0)
    return ok();
  Status written = destination_.write(block_, used_);
  used_ = 0;  // what an interrupt left, the destination keeps
  if (!written.ok())
    write_failed(written);
  return ok();
}

bool PrinterStream::hand_on() {
  if (!writer_)
    return write_here();
  if (!ok() || used_ == 0)
    return ok();
  Status queued = writer_->hand_on(&block_, used_);
  // A block the writer did not take after an interrupt is part of the rest.
  if (queued.ok() || !queued.is_interrupted())
    used_ = 0;
  if (!queued.ok())
    write_failed(queued);
  return ok();
}

// The blocks queued are written first; the block being filled is written
// here, which spares a small file two hand-overs between threads.
bool PrinterStream::flush() {
  if (writer_ && ok()) {
    if (Status drained = writer_->drain(); !drained.ok())
      write_failed(drained);
  }
  return write_here();
}

std::string PrinterStream::stop_writer() {
  if (!writer_)
    return "";
  std::string rest = writer_->take_back();
  rest.append(block_, used_);
  used_ = 0;
  writer_.reset();
  block_ = buffer_.get();
  limit_ = 0;
  return rest;
}

bool PrinterStream::close() {
  if (!open_)
    return ok();
  flush();
  stop_writer();
  open_ = false;
  limit_ = 0;
  // Closed even after a failed write: a command must still be waited for.
  Status closed = destination_.close();
  if (!closed.ok() && ok())
    error_ = closed.prefixed("Cannot write to printer");
  return ok();
}

bool PrinterStream::finish_after_interrupt(
    std::string_view tail, const std::function<void()>& waiting) {
  if (!open_)
    return ok();
  // What the writer had queued, and the block being filled, in order.
  std::string rest = writer_ ? stop_writer() : std::string(block_, used_);
  used_ = 0;
  if (error_.is_interrupted())
    error_ = Status();
  if (ok()) {
    rest.append(tail);
    Status delivered =
        destination_.deliver_after_interrupt(rest.data(), rest.size(), waiting);
    if (!delivered.ok())
      error_ = delivered.prefixed("Cannot write to printer");
  }
  return close();
}

void PrinterStream::cancel(int signal) {
  stop_writer();
  used_ = 0;
  limit_ = 0;
  if (!open_)
    return;
  open_ = false;
  destination_.cancel(signal);
}

}  // namespace zep
