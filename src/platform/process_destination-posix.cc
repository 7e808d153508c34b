#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process-posix.h"
#include "platform/platform-posix.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

// A process that reads the stream on its standard input: a shell command.
class ProcessDestination : public CancelledOnInterrupt {
 public:
  // `name` is how messages call the process.
  ProcessDestination(std::string_view name, std::vector<std::string> argv,
                     const StopRequest& stop)
      : name_(console_safe(name)), argv_(std::move(argv)), stop_(stop) {}
  ~ProcessDestination() override { cancel(SIGTERM); }
  // A write(2) to the pipe returns on the writer thread's wake-up; a reader
  // gone is reaped wherever that shows.
  bool writes_from_any_thread() const override { return true; }

  Status open() override {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return Status::from_errno(name_, errno);
    int error_number = spawn_child(argv_, {fds[0]}, &pid_);
    ::close(fds[0]);
    if (error_number != 0) {
      pid_ = -1;
      ::close(fds[1]);
      return Status::from_errno(name_, error_number);
    }
    fd_ = fds[1];
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    int error_number = 0;
    Status status = write_all(fd_, data, size, stop_, &error_number);
    if (error_number == EPIPE) {
      // The reader is gone; if it failed, that is the better reason.
      ::close(fd_);
      fd_ = -1;
      int wait_status = reap();
      if (wait_status >= 0 && !exited_cleanly(wait_status))
        return Status::error(describe_wait_status(name_, wait_status));
    }
    return status;
  }

  Status close() override {
    if (pid_ < 0)  // already waited for, after a failed write
      return {};
    ::close(fd_);
    fd_ = -1;
    int status = reap();
    if (stopped_)
      return Status::interrupted(stop_.signal());
    if (status < 0)
      return Status::from_errno(name_, errno);
    if (!exited_cleanly(status))
      return Status::error(describe_wait_status(name_, status));
    return {};
  }

  // The child's whole group is gone before anything of it could see the
  // end of its input: a command that read a clean end (lp, say, or one
  // that ignores the signal) would take the partial job as whole. So the
  // pipe stays open through the signal, the grace and the SIGKILL.
  void cancel(int signal) override {
    pid_t pid = pid_;
    pid_ = -1;
    if (pid > 0)
      stop_child(pid, signal);
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  // The child's wait status, or -1 with errno set; the child is gone after.
  // A stop request while waiting stops the child and sets stopped_.
  int reap() {
    pid_t pid = pid_;
    pid_ = -1;
    return wait_for_child(pid, stop_, &stopped_);
  }

  std::string name_;
  std::vector<std::string> argv_;
  const StopRequest& stop_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest& stop) {
  return std::make_unique<ProcessDestination>(
      command, std::vector<std::string>{"/bin/sh", "-c", command}, stop);
}

}  // namespace zep::os
