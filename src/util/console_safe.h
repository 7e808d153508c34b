#ifndef ZEP_UTIL_CONSOLE_SAFE_H_
#define ZEP_UTIL_CONSOLE_SAFE_H_

#include <string>
#include <string_view>

namespace zep {

// `text` as a console message may show it: every control character (C0,
// DEL, and C1 written in UTF-8) becomes '?', as ls shows names on a
// terminal, so that a file name cannot move the cursor or rewrite the
// screen. Everything else passes unchanged. The printer still gets names
// as they are.
std::string console_safe(std::string_view text);

}  // namespace zep

#endif  // ZEP_UTIL_CONSOLE_SAFE_H_
