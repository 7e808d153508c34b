/*
 * Runs a command in a process group of its own, waits for it, and ends the whole group when a stop
 * is requested. spawn_child yields the pid that wait_for_child then reaps; on a pending stop that
 * hands over to stop_child, which signals the group, polls it, and finally kills it. Both return a
 * raw wait status for describe_wait_status and exited_cleanly to read. A pid is reaped once, so
 * neither may be called again for it afterwards.
 */
#include "platform/child_process-posix.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>


extern char** environ;

namespace zep {
namespace {

// How long a stopped child may take to end before it is killed.
constexpr int kGraceMilliseconds = 2000;

void sleep_milliseconds(long ms) {
  struct timespec pause {0, ms * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

int spawn_child(const std::vector<std::string>& argv, ChildStreams streams,
                pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  // A negative descriptor adds no action, which leaves the child the stream it inherits.
  if (streams.stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, streams.stdin_fd, STDIN_FILENO);
  if (streams.stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, streams.stdout_fd,
                                     STDOUT_FILENO);
  if (streams.stderr_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, streams.stderr_fd,
                                     STDERR_FILENO);
  posix_spawnattr_init(&attributes);
  // We ignore these ourselves; the child should not inherit that.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Group 0 means a group numbered as the child's own pid, which is why stop_child can reach it
  // with -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the spawn. argv must hold at least the
  // path, since args[0] is what is run.
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int error_number = ::posix_spawn(pid, args[0], &actions, &attributes,
                                   args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error_number;
}

int stop_child(pid_t pid, int signal) {
  // For pid 0, kill would signal our own group.
  if (pid <= 0) {
    errno = ECHILD;
    return -1;
  }
  ::kill(-pid, signal);
  int status = 0;
  bool reaped = false;
  // The group lives on while any of it does, its leader reaped or not.
  for (int waited = 0; waited < kGraceMilliseconds; waited += 10) {
    if (!reaped) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done < 0 && errno != EINTR)
        return -1;
      reaped = done == pid;
    }
    // Signal 0 sends nothing and only asks whether the group still has a member. An unreaped
    // leader counts as one, so it is reaped first.
    if (reaped && ::kill(-pid, 0) != 0)
      return status;
    sleep_milliseconds(10);
  }
  ::kill(-pid, SIGKILL);
  // The leader may have been reaped above while others of its group lived on; then its status is
  // already held.
  while (!reaped && ::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  // What SIGKILL leaves of the group is gone at once, but for a moment.
  for (int waited = 0; ::kill(-pid, 0) == 0 && waited < 1000; waited += 10)
    sleep_milliseconds(10);
  return status;
}

int wait_for_child(pid_t pid, const StopRequest& stop, bool* stopped) {
  *stopped = false;
  if (pid <= 0) {
    errno = ECHILD;
    return -1;
  }
  int status = 0;
  if (stop.pending()) {
    *stopped = true;
    return stop_child(pid, stop.signal());
  }
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal interrupts the wait with EINTR, which is when the stop is looked at again; without
    // a stop the wait resumes.
    if (errno != EINTR)
      return -1;
    if (stop.pending()) {
      *stopped = true;
      return stop_child(pid, stop.signal());
    }
  }
  return status;
}

std::string describe_wait_status(const std::string& name, int status) {
  if (WIFSIGNALED(status))
    return name + " was killed by signal " + std::to_string(WTERMSIG(status)) +
           " (" + ::strsignal(WTERMSIG(status)) + ")";
  return name + " exited with status " + std::to_string(WEXITSTATUS(status));
}

bool exited_cleanly(int status) {
  // WEXITSTATUS means something only after a normal exit, so that is tested first; a killed child
  // is not clean.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zep
