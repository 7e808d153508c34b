/*
 * Runs a helper program to its end, handing its standard output to a callback block by block and
 * keeping a bounded part of its standard error. The run moves from spawning through setting limits
 * and polling both pipes to reaping the child, and its outcome is gathered in a ProgramRun.
 * Separate helpers look up an executable by name and create a uniquely named file for output.
 */
#include "platform/program_run-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/child_process-posix.h"

namespace zep {
namespace {

// How often a run looks at `cancelled` while the program is silent.
constexpr int kPollMilliseconds = 100;

// Owns both ends. A closed end goes back to -1, so the destructor never closes a descriptor number
// that has since been reused.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    close_read();
    close_write();
  }
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_read() {
    if (read >= 0)
      ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0)
      ::close(write);
    write = -1;
  }
};

// The limits hold from the moment the child starts; the few instructions
// it runs before they are set are the loader's.
void limit(pid_t pid, const ProgramLimits& limits) {
#ifdef __linux__
  // The soft limit ends the program with SIGXCPU, the hard one with SIGKILL: 10 seconds gives 10
  // and 15. The gap lets the first signal arrive alone, which is how run_program recognises a CPU
  // overrun.
  const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds),
                   static_cast<rlim_t>(limits.cpu_seconds) + 5};
  ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
  const rlimit memory{static_cast<rlim_t>(limits.memory_bytes),
                      static_cast<rlim_t>(limits.memory_bytes)};
  ::prlimit(pid, RLIMIT_AS, &memory, nullptr);
#else
  (void)pid;
  (void)limits;
#endif
}

// Reads what is ready on `fd` into `take`; false at its end or an error.
bool drain(int fd, const std::function<void(std::string_view)>& take) {
  char block[64 * 1024];
  const ssize_t count = ::read(fd, block, sizeof block);
  // An interrupted read is not the end; the caller polls again.
  if (count < 0)
    return errno == EINTR || errno == EAGAIN;
  if (count == 0)
    return false;
  take(std::string_view(block, static_cast<std::size_t>(count)));
  return true;
}

}  // namespace

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view()
                                           : rest.substr(colon + 1);
    // Empty and relative entries would depend on the current directory, so "/usr/bin::bin:/opt"
    // tries only /usr/bin and /opt.
    if (directory.empty() || directory.front() != '/')
      continue;
    std::string candidate(directory);
    candidate.append("/").append(name);
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::string find_beside_program(const std::string& name) {
#ifdef __linux__
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return {};
  // readlink adds no terminating NUL, so the length bounds the string. "/usr/bin/zep" is then cut
  // after its last slash to "/usr/bin/".
  std::string candidate(self, static_cast<std::size_t>(length));
  candidate.erase(candidate.rfind('/') + 1).append(name);
  if (::access(candidate.c_str(), X_OK) == 0)
    return candidate;
#else
  (void)name;
#endif
  return {};
}

Status make_output_file(const std::string& directory,
                        const std::string& prefix, const std::string& suffix,
                        std::string* path) {
  std::string name = directory;
  name.append("/").append(prefix).append("XXXXXX").append(suffix);
  // mkstemps rewrites the six X's in place and creates the file, which stays behind, closed and
  // empty, for the caller.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0)
    return Status::from_errno("Cannot make a file in " + directory, errno);
  ::close(fd);
  *path = name;
  return Status();
}

// `argv` must hold at least the program. Once it has started the result is OK, however it ended:
// callers must look in `run`.
Status run_program(const std::vector<std::string>& argv,
                   const ProgramLimits& limits, const TakeOutput& take,
                   const std::function<bool()>& cancelled, ProgramRun* run) {
  *run = ProgramRun{};
  Pipe out, err;
  if (!out.open() || !err.open())
    return Status::from_errno("Cannot start " + argv[0], errno);
  ChildStreams streams;
  streams.stdout_fd = out.write;
  streams.stderr_fd = err.write;
  pid_t pid = 0;
  if (int failed = spawn_child(argv, streams, &pid); failed != 0)
    return Status::from_errno("Cannot start " + argv[0], failed);
  limit(pid, limits);
  // While we held a write end ourselves, the reads would never come to an end.
  out.close_write();
  err.close_write();

  bool reading_out = true, reading_err = true, stopped = false;
  const auto keep_errors = [run](std::string_view bytes) {
    // Once kMostErrors bytes are kept, room is 0 and the rest is read but dropped, so a talkative
    // program never blocks on standard error.
    const std::size_t room = kMostErrors - std::min(kMostErrors,
                                                    run->errors.size());
    run->errors.append(bytes.substr(0, room));
  };
  while (reading_out || reading_err) {
    // poll skips a negative descriptor, so a stream that has ended no longer wakes the loop.
    pollfd fds[2] = {{reading_out ? out.read : -1, POLLIN, 0},
                     {reading_err ? err.read : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, kPollMilliseconds);
    if (ready < 0 && errno != EINTR)
      break;
    if (!stopped && cancelled()) {
      run->cancelled = stopped = true;
      break;
    }
    if (ready <= 0)
      continue;
    // Any event counts, not just POLLIN: a hang-up without data must reach read, whose 0 ends the
    // stream.
    if (fds[0].revents != 0) {
      bool taken = true;
      reading_out = drain(out.read, [&](std::string_view bytes) {
        taken = take(bytes);
      });
      if (!taken) {
        run->output_refused = stopped = true;
        break;
      }
    }
    if (fds[1].revents != 0)
      reading_err = drain(err.read, keep_errors);
  }
  if (stopped)
    ::kill(-pid, SIGKILL);
  // The output left unread would keep the program waiting on a full pipe.
  out.close_read();
  err.close_read();
  rusage usage{};
  int status = 0;
  // wait4 reaps the child and also yields its resource usage, needed for the peak memory.
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, keeping the whole name.
  const std::string name = argv[0].substr(argv[0].rfind('/') + 1);
  if (status == -1) {
    run->ending = name + " could not be waited for";
  } else {
    run->exited_cleanly = exited_cleanly(status);
    run->killed = WIFSIGNALED(status);
    run->out_of_cpu = run->killed && WTERMSIG(status) == SIGXCPU;
    run->ending = describe_wait_status(name, status);
  }
  run->peak_kb = static_cast<std::uint64_t>(usage.ru_maxrss);
  return {};
}

}  // namespace zep
