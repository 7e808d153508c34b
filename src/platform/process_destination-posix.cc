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
#include "platform/spooler_job_title.h"
#include "platform/spooler_probe-posix.h"
#include "util/printable.h"

namespace zep::posix {
namespace {

// A process that reads the stream on its standard input: a shell command or
// the spooler's lp.
class ProcessDestination : public PrinterDestination {
 public:
  // `name` is how messages call the process.
  ProcessDestination(std::string_view name, std::vector<std::string> argv,
                     const StopRequest& stop)
      : name_(printable(name)), argv_(std::move(argv)), stop_(stop) {}
  ~ProcessDestination() override { cancel(SIGTERM); }

  Status open() override {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return Status::from_errno(name_, errno);
    int error_number = spawn_child(argv_, {fds[0], -1}, nullptr, &pid_);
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

  bool finishes_on_interrupt() const override { return false; }
  Status deliver_after_interrupt(const char*, std::size_t,
                                 const std::function<void()>&) override {
    return {};
  }

  // The child's whole group is stopped before it sees the end of its
  // input: lp, or the last command of a shell line, would otherwise take
  // the partial job as whole.
  void cancel(int signal) override {
    pid_t pid = pid_;
    pid_ = -1;
    if (pid > 0)
      ::kill(-pid, signal);
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
    if (pid > 0)
      stop_child(pid, signal);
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

// The print spooler, through lp: its failures say what a user can do.
class SpoolerDestination : public ProcessDestination {
 public:
  SpoolerDestination(const std::string& title, const StopRequest& stop)
      : ProcessDestination("lp", lp_command(title), stop), stop_(stop) {}

  Status open() override {
    return ProcessDestination::open().with_suffix(
        "; to print without the spooler, " + kOtherwise);
  }
  Status write(const char* data, std::size_t size) override {
    return with_failure_advice(ProcessDestination::write(data, size));
  }
  Status close() override {
    return with_failure_advice(ProcessDestination::close());
  }

 private:
  const StopRequest& stop_;
  static inline const std::string kOtherwise =
      "set ZEP_PRINTER to a device, a file or |COMMAND";

  static std::vector<std::string> lp_command(const std::string& title) {
    std::vector<std::string> argv{"lp", "-s", "-o", "raw"};
    if (!title.empty()) {
      argv.push_back("-t");
      argv.push_back(title);
    }
    return argv;
  }

  // lp says little when it fails: that a queue does not exist when in
  // truth the scheduler is down, say. Asking the scheduler, only then,
  // tells the two apart.
  Status with_failure_advice(const Status& status) const {
    if (status.ok() || status.is_interrupted())
      return status;
    if (scheduler_running(stop_) == false)
      return status.with_suffix(
          ": the print service cannot be reached; start CUPS or check "
          "CUPS_SERVER, or " + kOtherwise);
    return status.with_suffix(" (" + queue() + "); check it with lpstat -p, or " +
                              kOtherwise);
  }

  // lp takes its queue from LPDEST, then PRINTER, then the default.
  static std::string queue() {
    for (const char* name : {"LPDEST", "PRINTER"}) {
      const char* value = std::getenv(name);
      if (value && *value)
        return "queue " + printable(value);
    }
    return "the default queue";
  }
};

}  // namespace

std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest& stop) {
  return std::make_unique<ProcessDestination>(
      command, std::vector<std::string>{"/bin/sh", "-c", command}, stop);
}

std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest& stop) {
  return std::make_unique<SpoolerDestination>(spooler_job_title(files), stop);
}

}  // namespace zep::posix
