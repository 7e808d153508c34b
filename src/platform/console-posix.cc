#include "platform/console.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

namespace zep {
namespace {

char stdout_block[512];

void write_all(FILE* stream, std::string_view text) {
  fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

StandardConsole::StandardConsole(bool messages_to_stderr)
    : messages_to_stderr_(messages_to_stderr) {
  if (isatty(STDOUT_FILENO))
    setvbuf(stdout, nullptr, _IONBF, 0);
  else
    setvbuf(stdout, stdout_block, _IOFBF, sizeof stdout_block);
  setvbuf(stderr, nullptr, _IONBF, 0);
}

void StandardConsole::message(std::string_view text) {
  write_all(messages_to_stderr_ ? stderr : stdout, text);
}

void StandardConsole::error(std::string_view text) { write_all(stderr, text); }

Status StandardConsole::finish() {
  errno = 0;
  if (fflush(stdout) != 0 || ferror(stdout)) {
    int error_number = errno ? errno : EIO;
    return Error{"Cannot write to standard output: " +
                 errno_text(error_number)};
  }
  return {};
}

}  // namespace zep
