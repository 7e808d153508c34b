#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/child_process-posix.h"
#include "platform/platform-posix.h"
#include "platform/spooler_job_title.h"
#include "platform/spooler_probe-posix.h"

namespace zep::posix {

Status write_all(int fd, const char* data, std::size_t size,
                 const StopRequest& stop, int* error_number) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno != EINTR) {
        if (error_number)
          *error_number = errno;
        return Status::from_errno("", errno);
      }
      if (stop.pending())
        return Status::interrupted(stop.signal());
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

namespace {

// A printer device, a FIFO or a regular file.
class PathDestination : public PrinterDestination {
 public:
  PathDestination(std::string path, const StopRequest& stop)
      : path_(std::move(path)), stop_(stop) {}
  ~PathDestination() override {
    if (fd_ >= 0)
      ::close(fd_);
  }

  Status open() override {
    // A device or FIFO is written as it is: never created, never truncated,
    // and a serial line or terminal never becomes our controlling terminal.
    struct stat st;
    bool special = ::stat(path_.c_str(), &st) == 0 &&
                   (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (special ? 0 : O_CREAT | O_TRUNC);
    fd_ = ::open(path_.c_str(), flags, 0666);
    if (fd_ < 0)
      return Status::from_errno(path_, errno);
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    return write_all(fd_, data, size, stop_);
  }

  Status close() override {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
      return Status::from_errno("", errno);
    return {};
  }

  bool finishes_on_interrupt() const override { return true; }
  void cancel(int) override { close(); }

 private:
  std::string path_;
  const StopRequest& stop_;
  int fd_ = -1;
};

class StandardOutputDestination : public PrinterDestination {
 public:
  explicit StandardOutputDestination(const StopRequest& stop) : stop_(stop) {}
  Status open() override {
    if (::fcntl(STDOUT_FILENO, F_GETFL) < 0)
      return Status::from_errno("standard output", errno);
    return {};
  }
  Status write(const char* data, std::size_t size) override {
    return write_all(STDOUT_FILENO, data, size, stop_);
  }
  Status close() override { return {}; }
  bool finishes_on_interrupt() const override { return true; }
  void cancel(int) override {}

 private:
  const StopRequest& stop_;
};

// A process that reads the stream on its standard input: a shell command or
// the spooler's lp.
class ProcessDestination : public PrinterDestination {
 public:
  // `name` is how messages call the process.
  ProcessDestination(std::string name, std::vector<std::string> argv,
                     const StopRequest& stop)
      : name_(std::move(name)), argv_(std::move(argv)), stop_(stop) {}
  ~ProcessDestination() override {
    if (fd_ >= 0)
      ::close(fd_);
    reap();
  }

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
    if (status < 0)
      return Status::from_errno(name_, errno);
    if (!exited_cleanly(status))
      return Status::error(describe_wait_status(name_, status));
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
    reap();
  }

 private:
  // The child's wait status, or -1 with errno set; the child is gone after.
  int reap() {
    pid_t pid = pid_;
    pid_ = -1;
    return wait_for_child(pid);
  }

  std::string name_;
  std::vector<std::string> argv_;
  const StopRequest& stop_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

// The print spooler, through lp: its failures say what a user can do.
class SpoolerDestination : public ProcessDestination {
 public:
  SpoolerDestination(const std::string& title, const StopRequest& stop)
      : ProcessDestination("lp", lp_command(title), stop) {}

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
  static Status with_failure_advice(const Status& status) {
    if (status.ok() || status.is_interrupted())
      return status;
    if (scheduler_running() == false)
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
        return std::string("queue ") + value;
    }
    return "the default queue";
  }
};

}  // namespace

std::unique_ptr<PrinterDestination> make_destination(
    const PrinterSetting& setting, const std::vector<std::string>& files,
    const StopRequest& stop) {
  using Kind = PrinterSetting::Kind;
  switch (setting.kind) {
    case Kind::standard_output:
      return std::make_unique<StandardOutputDestination>(stop);
    case Kind::command:
      return std::make_unique<ProcessDestination>(
          setting.target,
          std::vector<std::string>{"/bin/sh", "-c", setting.target}, stop);
    case Kind::path:
      return std::make_unique<PathDestination>(setting.target, stop);
    case Kind::spooler:
      break;
  }
  return std::make_unique<SpoolerDestination>(spooler_job_title(files), stop);
}

}  // namespace zep::posix
