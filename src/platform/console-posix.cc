#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/platform-posix.h"

namespace zep::os {
namespace {

char stdout_block[512];

void put(FILE* stream, std::string_view text) {
  fwrite(text.data(), 1, text.size(), stream);
}

// Standard output is unbuffered on a terminal, so progress shows while a
// file prints, and buffered in blocks of 512 bytes otherwise; standard error
// is unbuffered.
class PosixConsole : public Console {
 public:
  explicit PosixConsole(bool messages_to_stderr)
      : messages_(messages_to_stderr ? stderr : stdout) {
    if (isatty(STDOUT_FILENO))
      setvbuf(stdout, nullptr, _IONBF, 0);
    else
      setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
    setvbuf(stderr, nullptr, _IONBF, 0);
  }

  void message(std::string_view text) override { put(messages_, text); }
  void error(std::string_view text) override { put(stderr, text); }
  void output(std::string_view text) override { put(stdout, text); }

  Status finish() override {
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout))
      return Status::from_errno("Cannot write to standard output",
                                errno ? errno : EIO);
    return {};
  }

 private:
  FILE* messages_;
};

}  // namespace

std::unique_ptr<Console> make_console(bool messages_to_stderr) {
  return std::make_unique<PosixConsole>(messages_to_stderr);
}

}  // namespace zep::os
