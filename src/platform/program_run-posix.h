#ifndef ZEP_PLATFORM_PROGRAM_RUN_POSIX_H_
#define ZEP_PLATFORM_PROGRAM_RUN_POSIX_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

namespace zep {

// The first directory of PATH that holds an executable `name`, joined to
// it; empty when none does.
std::string find_on_path(const std::string& name);

// The executable `name` in the directory of this process's own program:
// a helper installed beside it. Empty when there is none.
std::string find_beside_program(const std::string& name);

// A new empty file in `directory` named PREFIX, six characters of its
// own, SUFFIX, for a program to write its output to: no other file has
// that name. Its path in *path.
Status make_output_file(const std::string& directory,
                        const std::string& prefix, const std::string& suffix,
                        std::string* path);

// What a program's run came to.
struct ProgramRun {
  bool exited_cleanly = false;  // with status 0
  bool killed = false;          // by a signal
  bool out_of_cpu = false;      // by the CPU limit's
  std::string ending;           // "NAME exited with status N", and so on
  std::string errors;           // its standard error, cut at kMostErrors
  std::uint64_t peak_kb = 0;    // its largest resident size
  bool cancelled = false;
  bool output_refused = false;  // `take` refused it, and the run was ended
};

// Bounds on a program run for a job: a document that sends a renderer
// into a loop, or through all memory, ends it rather than the server.
struct ProgramLimits {
  int cpu_seconds = 60;
  std::uint64_t memory_bytes = 1024ull * 1024 * 1024;
};

// Runs argv[0] (a path) in a process group of its own with `limits`, giving its standard output to
// `take` as it comes; when `take` returns false or `cancelled` returns
// true (asked about while it runs), the program is stopped. Fails only
// when it cannot be started; how it ended is in *run.
using TakeOutput = std::function<bool(std::string_view)>;
Status run_program(const std::vector<std::string>& argv,
                   const ProgramLimits& limits, const TakeOutput& take,
                   const std::function<bool()>& cancelled, ProgramRun* run);

// Standard error is kept up to this: a damaged document can make a
// renderer say the same thing for every object in it.
inline constexpr std::size_t kMostErrors = 16 * 1024;

}  // namespace zep

#endif  // ZEP_PLATFORM_PROGRAM_RUN_POSIX_H_
