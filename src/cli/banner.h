#ifndef ZEP_CLI_BANNER_H_
#define ZEP_CLI_BANNER_H_

#include "platform/console.h"

namespace zep {

// The three banner lines, on the message stream, on every run.
void show_banner(Console& console);

// The usage text, on the error stream. It ends without a line feed, and
// "-l" is deliberately not listed.
void show_usage(Console& console);

}  // namespace zep

#endif  // ZEP_CLI_BANNER_H_
