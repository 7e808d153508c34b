/*
 * Asks `lpstat -r` about the scheduler: its output comes back through a pipe, is read to the end,
 * and counts only once the child has been waited for. The child runs with its locale forced to C,
 * because the answer is matched against the exact English sentence.
 */
#include "platform/spooler_probe-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process-posix.h"

extern char** environ;

namespace zep {
namespace {

// Our environment with untranslated messages, which we read.
std::vector<std::string> untranslated_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    if (!text.starts_with("LC_ALL=") && !text.starts_with("LANGUAGE=") &&
        !text.starts_with("LC_MESSAGES=") && !text.starts_with("LANG="))
      env.emplace_back(text);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// What `fd` gives until its end, or until a stop is requested.
std::string read_all(int fd, const StopRequest& stop) {
  std::string text;
  char buffer[256];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal that is no stop only restarts the read; with a stop pending, what came so far is
    // returned.
    if (n < 0 && errno == EINTR && !stop.pending())
      continue;
    if (n <= 0)
      return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<bool> scheduler_running(const StopRequest& stop) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return std::nullopt;
  std::vector<std::string> env = untranslated_environment();
  std::vector<char*> envp;
  // These pointers lead into env's strings, so env must stay unchanged until the child is spawned.
  for (std::string& entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int error_number =
      spawn_child({"lpstat", "-r"}, {-1, fds[1]}, envp.data(), &pid);
  ::close(fds[1]);
  if (error_number != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  // Our write end is closed by now; while it stayed open, the read would never see the pipe's end.
  std::string answer = read_all(fds[0], stop);
  ::close(fds[0]);
  bool stopped = false;
  if (wait_for_child(pid, stop, &stopped) < 0 || stopped)
    return std::nullopt;
  if (answer == "scheduler is running\n")
    return true;
  if (answer == "scheduler is not running\n")
    return false;
  return std::nullopt;
}

}  // namespace zep
