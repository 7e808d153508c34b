#ifndef ZEP_PLATFORM_CONSOLE_H_
#define ZEP_PLATFORM_CONSOLE_H_

#include <string_view>

#include "util/status.h"

namespace zep {

// The two console streams: messages (banner, progress) and errors (usage
// text, failures), plus standard output itself for what the user asked to
// see (help, version).
class Console {
 public:
  virtual ~Console() = default;
  virtual void message(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
  virtual void output(std::string_view text) = 0;
  // What the program is doing about a stop, on the error stream, not a
  // failure; a scheduler's log takes it as information.
  virtual void notice(std::string_view text) { error(text); }
  // Hands on what is buffered; reports a stream that could not be written.
  virtual Status finish() = 0;
};

}  // namespace zep

#endif  // ZEP_PLATFORM_CONSOLE_H_
