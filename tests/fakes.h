#ifndef ZEP_TESTS_FAKES_H_
#define ZEP_TESTS_FAKES_H_

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace zep::testing {

// Keeps what reaches it; can be told to fail its open or a write, or to
// be interrupted by a stop request after some bytes.
class MemoryDestination : public PrinterDestination {
 public:
  Status open() override {
    ++opens;
    if (fail_open)
      return Status::error("mem: cannot");
    return {};
  }
  Status write(const char* data, std::size_t size) override {
    ++writes;
    largest_write = std::max(largest_write, size);
    if (blocks_until_stopped) {
      // A printer that takes nothing: the write returns once a stop is
      // asked for, every byte of it left for the delivery.
      while (!blocks_until_stopped->pending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      undelivered.assign(data, size);
      return Status::interrupted(blocks_until_stopped->signal());
    }
    if (bytes.size() + size > fail_after_bytes) {
      const std::size_t taken = fail_after_bytes - bytes.size();
      bytes.append(data, taken);
      if (stop_after_bytes) {
        stop_after_bytes->request(2);
        if (keeps_undelivered)
          undelivered.assign(data + taken, size - taken);
        return Status::interrupted(2);
      }
      return Status::error("No space left on device");
    }
    bytes.append(data, size);
    return {};
  }
  Status close() override {
    ++closes;
    return {};
  }
  bool finishes_on_interrupt() const override { return finishes; }
  Status deliver_after_interrupt(
      const char* data, std::size_t size,
      const std::function<void()>& waiting) override {
    ++deliveries;
    if (wait_on_delivery)
      waiting();
    bytes += undelivered;
    undelivered.clear();
    bytes.append(data, size);
    return {};
  }
  void cancel(int signal) override {
    ++cancels;
    cancel_signal = signal;
  }
  bool writes_from_any_thread() const override { return any_thread; }

  std::string bytes;
  // What an interrupted write left, as a device keeps it for the delivery.
  std::string undelivered;
  bool keeps_undelivered = false;
  const StopRequest* blocks_until_stopped = nullptr;
  bool any_thread = false;  // the stream may write from its own thread
  std::size_t largest_write = 0;
  std::size_t fail_after_bytes = std::string::npos;
  StopRequest* stop_after_bytes = nullptr;  // interrupt there, not fail
  bool fail_open = false;
  bool finishes = true;
  bool wait_on_delivery = false;
  int opens = 0, writes = 0, closes = 0, cancels = 0, cancel_signal = 0;
  int deliveries = 0;
};

// Hands on everything to a MemoryDestination owned elsewhere.
class ForwardingDestination : public PrinterDestination {
 public:
  explicit ForwardingDestination(MemoryDestination& to) : to_(to) {}
  Status open() override { return to_.open(); }
  Status write(const char* data, std::size_t size) override {
    return to_.write(data, size);
  }
  Status close() override { return to_.close(); }
  bool finishes_on_interrupt() const override {
    return to_.finishes_on_interrupt();
  }
  Status deliver_after_interrupt(
      const char* data, std::size_t size,
      const std::function<void()>& waiting) override {
    return to_.deliver_after_interrupt(data, size, waiting);
  }
  void cancel(int signal) override { to_.cancel(signal); }

 private:
  MemoryDestination& to_;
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
  void output(std::string_view text) override { outputs += text; }
  Status finish() override { return {}; }

  std::string messages, errors, outputs;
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
// Constructed from a view, it reads the text where it stands.
class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string text, std::size_t chunk = 1 << 20,
                           bool fail_at_end = false)
      : owned_(std::move(text)), whole_(owned_), text_(owned_), chunk_(chunk),
        fail_at_end_(fail_at_end) {}
  struct View {};
  MemoryInputFile(View, std::string_view text, std::size_t chunk,
                  bool fail_at_end)
      : whole_(text), text_(text), chunk_(chunk), fail_at_end_(fail_at_end) {}
  // Says it is a regular file of `size` bytes, as a file on disk would,
  // whose bytes can be read from anywhere.
  void act_regular(std::uint64_t size) { regular_size_ = size; }
  std::uint64_t positional_size() const override { return regular_size_; }
  Status read_at(std::uint64_t offset, char* buffer, std::size_t size,
                 std::size_t* count) override {
    if (regular_size_ == 0)
      return InputFile::read_at(offset, buffer, size, count);
    const std::string_view rest =
        whole_.substr(std::min<std::uint64_t>(offset, whole_.size()));
    *count = std::min(std::min(size, chunk_), rest.size());
    if (*count == 0 && fail_at_end_)
      return Status::error("Input/output error");
    std::memcpy(buffer, rest.data(), *count);
    return {};
  }
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    std::size_t n = std::min(std::min(size, chunk_), text_.size());
    *count = n;
    if (n == 0 && fail_at_end_)
      return Status::error("Input/output error");
    if (n > 0)
      std::memcpy(buffer, text_.data(), n);
    text_.remove_prefix(n);
    return {};
  }

 private:
  std::string owned_;
  std::string_view whole_;
  std::string_view text_;  // what is still to be read
  std::size_t chunk_;
  bool fail_at_end_;
  std::uint64_t regular_size_ = 0;
};

// A decoder that shows which bytes went through it: lower case letters
// become upper case (a real one hands ASCII on as it is).
class Shouting : public InputFile {
 public:
  explicit Shouting(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}
  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    Status status = file_->read(buffer, size, count);
    for (std::size_t i = 0; i < *count; ++i)
      if (buffer[i] >= 'a' && buffer[i] <= 'z')
        buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
    return status;
  }

 private:
  std::unique_ptr<InputFile> file_;
};
inline std::unique_ptr<InputFile> shout(std::unique_ptr<InputFile> file) {
  return std::make_unique<Shouting>(std::move(file));
}

// Keeps what is written in memory; can be told to fail a write.
class MemoryScratchFile : public ScratchFile {
 public:
  explicit MemoryScratchFile(std::size_t fail_after_bytes)
      : fail_after_bytes_(fail_after_bytes) {}
  Status write(const char* data, std::size_t size) override {
    if (bytes_.size() + size > fail_after_bytes_)
      return Status::error("/tmp: No space left on device");
    bytes_.append(data, size);
    return {};
  }
  Status read_back(std::unique_ptr<InputFile>* reader) override {
    *reader = std::make_unique<MemoryInputFile>(MemoryInputFile::View{},
                                                bytes_, 1 << 20, false);
    return {};
  }

 private:
  std::size_t fail_after_bytes_;
  std::string bytes_;
};

// A file of the fake file system.
struct FakeFile {
  std::string text;
  std::size_t chunk = 1 << 20;  // the most one read hands out
  bool fail_at_end = false;     // a read error after the text
  bool regular = false;         // says it is a regular file, as on disk
};

// A platform in memory: files by name, one directory listing per
// directory, a fixed clock, a console that logs, and every destination
// made forwarding to `printer`.
class FakePlatform : public Platform {
 public:
  FakePlatform() : console_(&printer) {}

  Console& console() override { return console_; }
  Clock& clock() override { return clock_; }

  Status open_input_file(const std::string& path,
                         std::unique_ptr<InputFile>* file) override {
    ++opens;
    auto found = files.find(path);
    if (found == files.end())
      return Status::error("No such file or directory");
    const FakeFile& f = found->second;
    auto opened = std::make_unique<MemoryInputFile>(
        MemoryInputFile::View{}, f.text, f.chunk, f.fail_at_end);
    if (f.regular)
      opened->act_regular(f.text.size());
    *file = std::move(opened);
    return {};
  }
  Status make_scratch_file(std::unique_ptr<ScratchFile>* file) override {
    ++scratch_files;
    *file = std::make_unique<MemoryScratchFile>(scratch_fails_after_bytes);
    return {};
  }
  std::string_view directory_separators() const override { return "/"; }
  bool path_exists(const std::string& path) override {
    return files.count(path) > 0;
  }
  bool search_directory(const std::string& directory,
                        const std::function<bool(std::string_view)>& wanted,
                        std::vector<std::string>& found) override {
    auto listing = directories.find(directory);
    if (listing == directories.end())
      return false;
    for (const std::string& name : listing->second)
      if (wanted(name))
        found.push_back(name);
    return true;
  }
  std::unique_ptr<PrinterDestination> make_destination(
      const PrinterSetting&, const std::vector<std::string>& run_files) override {
    destination_files = run_files;
    return std::make_unique<ForwardingDestination>(printer);
  }

  MemoryConsole& memory_console() { return console_; }
  FixedClock& fixed_clock() { return clock_; }

  std::map<std::string, FakeFile> files;
  std::map<std::string, std::vector<std::string>> directories;
  MemoryDestination printer;
  std::vector<std::string> destination_files;
  int opens = 0;
  int scratch_files = 0;
  std::size_t scratch_fails_after_bytes = std::string::npos;

 private:
  MemoryConsole console_;
  FixedClock clock_{{1990, 3, 7, 9, 5}};
};

}  // namespace zep::testing

#endif  // ZEP_TESTS_FAKES_H_
