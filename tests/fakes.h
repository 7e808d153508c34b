#ifndef ZEP_TESTS_FAKES_H_
#define ZEP_TESTS_FAKES_H_

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input_file.h"
#include "platform/printer_destination.h"

namespace zep::testing {

// Keeps what reaches it; can be told to fail its open or a write.
class MemoryDestination : public PrinterDestination {
 public:
  Status open() override {
    ++opens;
    if (fail_open)
      return Error{"mem: cannot"};
    return {};
  }
  Status write(const char* data, std::size_t size) override {
    ++writes;
    if (bytes.size() + size > fail_after_bytes) {
      bytes.append(data, fail_after_bytes - bytes.size());
      return Error{"No space left on device"};
    }
    bytes.append(data, size);
    return {};
  }
  Status close() override {
    ++closes;
    return {};
  }
  bool finishes_on_interrupt() const override { return true; }
  void cancel(int) override { ++cancels; }

  std::string bytes;
  std::size_t fail_after_bytes = std::string::npos;
  bool fail_open = false;
  int opens = 0, writes = 0, closes = 0, cancels = 0;
};

// Keeps both streams apart, and one log of both in order, the printer's
// progress marked by the number of bytes it had when each message came.
class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(const MemoryDestination* printer = nullptr)
      : printer_(printer) {}
  void message(std::string_view text) override {
    messages += text;
    mark();
  }
  void error(std::string_view text) override {
    errors += text;
    mark();
  }
  Status finish() override { return {}; }

  std::string messages, errors;
  std::string printer_bytes_at_each_message;  // comma-separated counts

 private:
  void mark() {
    if (printer_)
      printer_bytes_at_each_message +=
          std::to_string(printer_->bytes.size()) + ",";
  }
  const MemoryDestination* printer_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime when) : when_(when) {}
  LocalDateTime now() override {
    ++reads;
    return when_;
  }
  int reads = 0;

 private:
  LocalDateTime when_;
};

// Hands out `text` in reads of at most `chunk` bytes, then fails if told.
class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string text, std::size_t chunk = 1 << 20,
                           bool fail_at_end = false)
      : text_(std::move(text)), chunk_(chunk), fail_at_end_(fail_at_end) {}
  ReadResult read(char* buffer, std::size_t size) override {
    std::size_t n = std::min({size, chunk_, text_.size() - offset_});
    if (n == 0 && fail_at_end_)
      return {0, Error{"Input/output error"}};
    text_.copy(buffer, n, offset_);
    offset_ += n;
    return {n, {}};
  }

 private:
  std::string text_;
  std::size_t chunk_;
  bool fail_at_end_;
  std::size_t offset_ = 0;
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_FAKES_H_
