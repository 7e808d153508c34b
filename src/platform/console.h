#ifndef ZEP_PLATFORM_CONSOLE_H_
#define ZEP_PLATFORM_CONSOLE_H_

#include <string_view>

#include "platform/error.h"

namespace zep {

// The two console streams: messages (banner, progress) and errors (usage
// text, failures).
class Console {
 public:
  virtual ~Console() = default;
  virtual void message(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
  // Hands on what is buffered; reports a stream that could not be written.
  virtual Status finish() = 0;
};

// Standard output and standard error. Standard output is unbuffered on a
// terminal, so progress shows while a file prints, and buffered in blocks of
// 512 bytes otherwise; standard error is unbuffered. With
// `messages_to_stderr`, messages go to standard error too, leaving standard
// output to the printer stream.
class StandardConsole : public Console {
 public:
  explicit StandardConsole(bool messages_to_stderr);
  void message(std::string_view text) override;
  void error(std::string_view text) override;
  Status finish() override;

 private:
  bool messages_to_stderr_;
};

}  // namespace zep

#endif  // ZEP_PLATFORM_CONSOLE_H_
