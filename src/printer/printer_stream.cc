#include "printer/printer_stream.h"

#include <string>

namespace zep {

PrinterStream::PrinterStream(PrinterDestination& destination,
                             std::size_t buffer_size)
    : destination_(destination),
      buffer_size_(buffer_size),
      buffer_(buffer_size) {}

bool PrinterStream::open() {
  open_tried_ = true;
  Status opened = destination_.open();
  if (!opened.ok()) {
    error_ = opened.prefixed("Cannot open printer");
    return false;
  }
  open_ = true;
  limit_ = buffer_size_;
  return true;
}

void PrinterStream::write_slow(std::string_view bytes) {
  if (!ok() || (!open_tried_ && !open()))
    return;
  while (!bytes.empty()) {
    if (used_ == limit_ && !flush())
      return;
    std::size_t n = std::min(bytes.size(), limit_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

char* PrinterStream::reserve_slow(std::size_t size) {
  if (!ok() || (!open_tried_ && !open()))
    return nullptr;
  if (size > limit_ - used_ && (!flush() || size > limit_))
    return nullptr;
  return buffer_.get() + used_;
}

bool PrinterStream::flush() {
  if (!ok() || used_ == 0)
    return ok();
  Status written = destination_.write(buffer_.get(), used_);
  used_ = 0;
  if (!written.ok()) {
    error_ = written.prefixed("Cannot write to printer");
    limit_ = 0;
  }
  return ok();
}

bool PrinterStream::close() {
  if (!open_)
    return ok();
  flush();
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
  if (error_.is_interrupted())
    error_ = Status();
  if (ok()) {
    std::string rest(buffer_.get(), used_);
    rest.append(tail);
    used_ = 0;
    Status delivered =
        destination_.deliver_after_interrupt(rest.data(), rest.size(), waiting);
    if (!delivered.ok())
      error_ = delivered.prefixed("Cannot write to printer");
  }
  return close();
}

void PrinterStream::cancel(int signal) {
  used_ = 0;
  limit_ = 0;
  if (!open_)
    return;
  open_ = false;
  destination_.cancel(signal);
}

}  // namespace zep
