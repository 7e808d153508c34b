#ifndef ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_
#define ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_

// Starting and waiting for the programs that take the printer stream (a
// shell command, lp) or answer a question about the spooler (lpstat).

#include <sys/types.h>

#include <string>
#include <vector>

namespace zep {

struct ChildStreams {
  int stdin_fd = -1;   // -1: inherited
  int stdout_fd = -1;  // -1: inherited
};

// Starts argv[0], found on PATH, with `env` as its environment (null: ours)
// and SIGPIPE back at its default. Returns 0 and sets *pid, or the errno
// value of the failure.
int spawn_child(const std::vector<std::string>& argv, ChildStreams streams,
                char* const* env, pid_t* pid);

// The wait status of `pid`, or -1 with errno set.
int wait_for_child(pid_t pid);

// "NAME exited with status N" or "NAME was killed by signal N (Killed)".
std::string describe_wait_status(const std::string& name, int status);

bool exited_cleanly(int status);

}  // namespace zep

#endif  // ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_
