#ifndef ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_
#define ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_

// Starting and waiting for the shell that runs a printer command.

#include <sys/types.h>

#include <string>
#include <vector>

#include "util/stop_request.h"

namespace zep {

struct ChildStreams {
  int stdin_fd = -1;  // -1: inherited
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Starts argv[0], a path (never looked up on PATH), in a process group of
// its own, so that a stop reaches every process of a shell command and
// nothing else does; it has our environment, with SIGPIPE and SIGXFSZ
// back at their defaults. Returns 0 and sets *pid, or the errno value of
// the failure.
int spawn_child(const std::vector<std::string>& argv, ChildStreams streams,
                pid_t* pid);

// The wait status of `pid`, or -1 with errno set. Once `stop` is pending
// the wait ends: the child's group gets the stop's signal, then SIGKILL if
// it has not ended within a grace time, and *stopped is set.
int wait_for_child(pid_t pid, const StopRequest& stop, bool* stopped);

// Sends `signal` to the child's group and waits until all of the group is
// gone, a bounded time before SIGKILL to it. Returns the child's wait
// status, or -1.
int stop_child(pid_t pid, int signal);

// "NAME exited with status N" or "NAME was killed by signal N (Killed)".
std::string describe_wait_status(const std::string& name, int status);

bool exited_cleanly(int status);

}  // namespace zep

#endif  // ZEP_PLATFORM_CHILD_PROCESS_POSIX_H_
