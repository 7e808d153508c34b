#include <string>

#include "platform/os.h"
#include "platform/platform-dos.h"

namespace zep::os {
namespace {

constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kStandardError = 2;  // the console, always, on DOS

// One console stream in DOS text mode: each line feed goes out as CR LF.
// A device (the console, NUL) gets each text at once; a file gets blocks
// of 512.
class ConsoleStream {
 public:
  ConsoleStream(std::uint16_t handle, bool buffered) : handle_(handle) {
    std::uint16_t info = 0;
    buffered_ =
        buffered && dos::device_info(handle, &info) && (info & 0x80) == 0;
  }

  void put(std::string_view text) {
    for (char c : text) {
      if (c == '\n')
        pending_ += '\r';
      pending_ += c;
    }
    if (!buffered_ || pending_.size() >= kBlock)
      flush();
  }

  bool flush() {
    if (!pending_.empty() && failure_.ok())
      failure_ = dos::write_all(handle_, pending_.data(), pending_.size());
    pending_.clear();
    return failure_.ok();
  }

  const Status& failure() const { return failure_; }

 private:
  static constexpr std::size_t kBlock = 512;
  std::uint16_t handle_;
  bool buffered_ = false;
  Status failure_;
  std::string pending_;
};

class DosConsole : public Console {
 public:
  explicit DosConsole(bool messages_to_stderr)
      : messages_to_stderr_(messages_to_stderr),
        out_(kStandardOutput, true),
        err_(kStandardError, false) {}

  void message(std::string_view text) override {
    (messages_to_stderr_ ? err_ : out_).put(text);
  }
  void error(std::string_view text) override { err_.put(text); }
  void output(std::string_view text) override { out_.put(text); }

  Status finish() override {
    err_.flush();
    if (!out_.flush())
      return out_.failure().prefixed("Cannot write to standard output");
    return {};
  }

 private:
  bool messages_to_stderr_;
  ConsoleStream out_;
  ConsoleStream err_;
};

}  // namespace

std::unique_ptr<Console> make_console(bool messages_to_stderr) {
  return std::make_unique<DosConsole>(messages_to_stderr);
}

}  // namespace zep::os
