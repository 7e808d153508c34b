#include "platform/printer_destination.h"

#include "platform/interrupt.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zep {
namespace {

// 0, or the errno value of the write that failed.
int write_fd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR && !pending_interrupt())
        continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

Status write_status(int error_number) {
  if (error_number != 0)
    return Error{errno_text(error_number)};
  return {};
}

// A printer device, a FIFO or a regular file.
class PathDestination : public PrinterDestination {
 public:
  explicit PathDestination(std::string path) : path_(std::move(path)) {}
  ~PathDestination() override {
    if (fd_ >= 0)
      ::close(fd_);
  }

  Status open() override {
    // A device or FIFO is written as it is: never created, never truncated.
    struct stat st;
    bool special = ::stat(path_.c_str(), &st) == 0 &&
                   (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
    int flags = O_WRONLY | O_CLOEXEC | (special ? 0 : O_CREAT | O_TRUNC);
    fd_ = ::open(path_.c_str(), flags, 0666);
    if (fd_ < 0)
      return Error{path_ + ": " + errno_text(errno)};
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    return write_status(write_fd(fd_, data, size));
  }

  Status close() override {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
      return Error{errno_text(errno)};
    return {};
  }

  bool finishes_on_interrupt() const override { return true; }
  void cancel(int) override { close(); }

 private:
  std::string path_;
  int fd_ = -1;
};

class StandardOutputDestination : public PrinterDestination {
 public:
  Status open() override {
    if (::fcntl(STDOUT_FILENO, F_GETFL) < 0)
      return Error{"standard output: " + errno_text(errno)};
    return {};
  }
  Status write(const char* data, std::size_t size) override {
    return write_status(write_fd(STDOUT_FILENO, data, size));
  }
  Status close() override { return {}; }
  bool finishes_on_interrupt() const override { return true; }
  void cancel(int) override {}
};

std::string describe_wait_status(const std::string& name, int status) {
  if (WIFSIGNALED(status))
    return name + " was killed by signal " + std::to_string(WTERMSIG(status)) +
           " (" + ::strsignal(WTERMSIG(status)) + ")";
  return name + " exited with status " + std::to_string(WEXITSTATUS(status));
}

// A process that reads the stream on its standard input: a shell command or
// the spooler's lp.
class ProcessDestination : public PrinterDestination {
 public:
  // `name` is how messages call the process.
  ProcessDestination(std::string name, std::vector<std::string> argv)
      : name_(std::move(name)), argv_(std::move(argv)) {}
  ~ProcessDestination() override {
    if (fd_ >= 0)
      ::close(fd_);
    if (pid_ > 0)
      wait_for_child();
  }

  Status open() override {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return Error{name_ + ": " + errno_text(errno)};
    int error_number = spawn(fds[0]);
    ::close(fds[0]);
    if (error_number != 0) {
      ::close(fds[1]);
      return Error{name_ + ": " + errno_text(error_number)};
    }
    fd_ = fds[1];
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    int error_number = write_fd(fd_, data, size);
    if (error_number == EPIPE) {
      // The reader is gone; if it failed, that is the better reason.
      ::close(fd_);
      fd_ = -1;
      int status = wait_for_child();
      if (status >= 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return Error{describe_wait_status(name_, status)};
    }
    return write_status(error_number);
  }

  Status close() override {
    if (pid_ < 0)  // already waited for, after a failed write
      return {};
    ::close(fd_);
    fd_ = -1;
    int status = wait_for_child();
    if (status < 0)
      return Error{name_ + ": " + errno_text(errno)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return Error{describe_wait_status(name_, status)};
    return {};
  }

  bool finishes_on_interrupt() const override { return false; }

  // The child is stopped before it sees the end of its input: lp would
  // otherwise submit the partial job.
  void cancel(int signal) override {
    if (pid_ > 0)
      ::kill(pid_, signal);
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
    if (pid_ > 0)
      wait_for_child();
  }

 private:
  int spawn(int stdin_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawnattr_init(&attributes);
    // We ignore SIGPIPE ourselves; the child should not inherit that.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (std::string& arg : argv_)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    int error_number = ::posix_spawnp(&pid_, argv[0], &actions, &attributes,
                                      argv.data(), environ);
    if (error_number != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error_number;
  }

  // The child's wait status, or -1 with errno set.
  int wait_for_child() {
    if (pid_ <= 0) {
      errno = ECHILD;
      return -1;
    }
    int status = 0;
    pid_t pid = pid_;
    pid_ = -1;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR)
        return -1;
    }
    return status;
  }

  std::string name_;
  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_printer_destination(
    const PrinterSetting& setting) {
  // A reader that goes away must show as a write error, not kill us unheard.
  ::signal(SIGPIPE, SIG_IGN);
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::standard_output:
      return std::make_unique<StandardOutputDestination>();
    case Kind::command:
      return std::make_unique<ProcessDestination>(
          setting.target,
          std::vector<std::string>{"/bin/sh", "-c", setting.target});
    case Kind::path:
      return std::make_unique<PathDestination>(setting.target);
    case Kind::spooler:
      break;
  }
  return std::make_unique<ProcessDestination>(
      "lp", std::vector<std::string>{"lp", "-s", "-o", "raw"});
}

}  // namespace zep
