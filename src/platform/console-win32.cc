#include <windows.h>

#include <string>

#include "platform/platform-win32.h"

namespace zep::os {
namespace {

// One console stream in DOS text mode: each line feed goes out as CR LF.
// A console window is written in UTF-16, so that names show as typed;
// anything else (a file, a pipe) gets the bytes, in blocks of 512 when
// `buffered`.
class ConsoleStream {
 public:
  ConsoleStream(DWORD which, bool buffered) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    window_ = ::GetConsoleMode(handle_, &mode) != 0;
    // A character device (a console, NUL, a serial line) counts as a
    // terminal, as it did on DOS.
    buffered_ = buffered && ::GetFileType(handle_) != FILE_TYPE_CHAR;
  }

  void put(std::string_view text) {
    for (char c : text) {
      if (c == '\n')
        pending_ += '\r';
      pending_ += c;
      if (buffered_ && pending_.size() >= kBlock)
        flush_block();
    }
    if (!buffered_)
      flush();
  }

  // Writes what is held; false when the stream could not take it.
  bool flush() {
    if (!pending_.empty()) {
      write(pending_);
      pending_.clear();
    }
    return !failed_;
  }

  DWORD failure() const { return failure_; }

 private:
  static constexpr std::size_t kBlock = 512;

  void flush_block() {
    write(std::string_view(pending_).substr(0, kBlock));
    pending_.erase(0, kBlock);
  }

  void write(std::string_view bytes) {
    if (failed_ || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE)
      return;
    bool ok;
    if (window_) {
      std::wstring wide = to_wide(bytes);
      DWORD done = 0;
      ok = ::WriteConsoleW(handle_, wide.data(),
                           static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
      ok = write_through(bytes);
    }
    if (!ok) {
      failed_ = true;
      failure_ = ::GetLastError();
    }
  }

  // Not an interruptible call: a Ctrl-C must not cut console text short,
  // or the message that says what the interrupt did would be lost.
  bool write_through(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD done = 0;
      if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()),
                       &done, nullptr))
        return false;
      bytes.remove_prefix(done);
    }
    return true;
  }

  HANDLE handle_;
  bool window_ = false;
  bool buffered_ = false;
  bool failed_ = false;
  DWORD failure_ = 0;
  std::string pending_;
};

class WindowsConsole : public Console {
 public:
  explicit WindowsConsole(bool messages_to_stderr)
      : messages_to_stderr_(messages_to_stderr),
        out_(STD_OUTPUT_HANDLE, true),
        err_(STD_ERROR_HANDLE, false) {}

  void message(std::string_view text) override {
    (messages_to_stderr_ ? err_ : out_).put(text);
  }
  void error(std::string_view text) override { err_.put(text); }
  void output(std::string_view text) override { out_.put(text); }

  Status finish() override {
    err_.flush();
    if (!out_.flush())
      return from_error_code("Cannot write to standard output", out_.failure());
    return {};
  }

 private:
  bool messages_to_stderr_;
  ConsoleStream out_;
  ConsoleStream err_;
};

}  // namespace

std::unique_ptr<Console> make_console(bool messages_to_stderr) {
  return std::make_unique<WindowsConsole>(messages_to_stderr);
}

}  // namespace zep::os
