#ifndef ZEP_CLI_BANNER_H_
#define ZEP_CLI_BANNER_H_

#include "platform/console.h"

namespace zep {

// The three banner lines, on the message stream, on every run but --help
// and --version.
void show_banner(Console& console);

// The usage text, on the error stream, after the banner when zep is given
// no arguments. It ends without a line feed, and "-l" is not listed: that
// is how the DOS program showed it, and scripts that read it rely on it.
void show_usage(Console& console);

// zep --help: what the usage text leaves out, on standard output.
void show_help(Console& console);

// zep --version, on standard output.
void show_version(Console& console);

// The run's arguments, or the job made of them, do not fit in memory: the
// DOS program's last words, and its status.
inline constexpr int kOutOfMemory = 3;
void show_out_of_memory(Console& console);

}  // namespace zep

#endif  // ZEP_CLI_BANNER_H_
