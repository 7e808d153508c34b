// The destinations written through a file descriptor we hold: a printer
// device, a FIFO, a regular file, or standard output.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos_device_name.h"
#include "platform/file_destination.h"
#include "platform/platform-posix.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

// Whether `file` is the regular file `destination`.
bool is_file(const struct stat& destination, const std::string& file) {
  struct stat st;
  return S_ISREG(destination.st_mode) && ::stat(file.c_str(), &st) == 0 &&
         st.st_dev == destination.st_dev && st.st_ino == destination.st_ino;
}

// `path` with every symbolic link followed, as far as it exists: a link
// that leads nowhere is followed to where it leads, and the part of the
// path below the deepest directory that exists is kept as it stands.
std::string resolved(const std::string& path, int links_left = 40) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) != nullptr)
    return real;
  struct stat st;
  if (links_left > 0 && ::lstat(path.c_str(), &st) == 0 &&
      S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0) {
      std::string to(target, static_cast<std::size_t>(n));
      std::size_t slash = path.rfind('/');
      if (!to.starts_with('/') && slash != std::string::npos)
        to = path.substr(0, slash + 1) + to;
      return resolved(to, links_left - 1);
    }
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/'))
    trimmed.pop_back();
  std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos)
    return resolved(".", links_left) + "/" + trimmed;
  if (slash == 0)
    return trimmed;
  return resolved(trimmed.substr(0, slash), links_left) + trimmed.substr(slash);
}

// Whether `path` leads into /dev, where a missing name is a printer that
// is not there, never a file to create.
bool in_dev(const std::string& path) {
  std::string real = resolved(path);
  return real == "/dev" || real.starts_with("/dev/");
}

long milliseconds_now() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Writes `data` to `fd` without blocking for good: non-blocking writes,
// waiting in poll(2) while the far end takes nothing.
Status deliver_to(int fd, std::string_view data, Delivery& delivery) {
  const long patience = PrinterDestination::kDeliveryPatienceSeconds * 1000L;
  long last_progress = milliseconds_now();
  while (!data.empty()) {
    if (delivery.stopped_again())
      return Delivery::interrupted_again();
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      last_progress = milliseconds_now();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      return Status::from_errno("", errno);
    if (n < 0 && errno == EINTR)
      continue;
    delivery.announce_wait();
    long left = patience - (milliseconds_now() - last_progress);
    if (left <= 0)
      return Delivery::took_nothing();
    struct pollfd ready {fd, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(left));
  }
  return {};
}

class FdDestination : public FileDestination {
 public:
  using FileDestination::FileDestination;
  ~FdDestination() override {
    if (ours_)
      static_cast<void>(release());
  }
  FdDestination(const FdDestination&) = delete;
  FdDestination& operator=(const FdDestination&) = delete;

 private:
  Status refuse_if_listed(const struct stat& st, const std::string& name) {
    return FileDestination::refuse_if_listed(
        name, [&st](const std::string& file) { return is_file(st, file); });
  }

  Status open_path(const std::string& path) override {
    // LPT1 or PRN would be a file of that name here, and print nothing.
    if (path.find('/') == std::string::npos && is_dos_device_name(path))
      return Status::error(console_safe(path) +
                           ": a DOS port name; on Linux name the device "
                           "(/dev/usb/lp0, /dev/lp0), or leave ZEP_PRINTER "
                           "unset for the default queue");
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
      if (Status refused = refuse_if_listed(st, path); !refused.ok())
        return refused;
    }
    bool device = in_dev(path);
    if (!exists && device)
      return Status::from_errno(console_safe(path), ENOENT)
          .with_suffix("; check that the printer is plugged in and switched "
                       "on, and that you are in group lp");
    // A device or FIFO is written as it is: never created, never truncated,
    // and a serial line or terminal never becomes our controlling terminal.
    bool regular_file = !exists || S_ISREG(st.st_mode);
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    if (regular_file)
      flags |= O_TRUNC | (device ? 0 : O_CREAT);
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
      if (errno == EINTR && stop().pending())
        return Status::interrupted(stop().signal());
      return Status::from_errno(console_safe(path), errno);
    }
    ours_ = true;
    return {};
  }

  Status open_standard_output() override {
    struct stat st;
    if (standard_stream_was_closed(STDOUT_FILENO))
      return Status::from_errno("standard output", EBADF);
    if (::fstat(STDOUT_FILENO, &st) != 0)
      return Status::from_errno("standard output", errno);
    if (Status refused = refuse_if_listed(st, "standard output");
        !refused.ok())
      return refused;
    fd_ = STDOUT_FILENO;
    return {};
  }

  Status release() override {
    int fd = fd_;
    fd_ = -1;
    ours_ = false;
    if (fd >= 0 && ::close(fd) != 0)
      return Status::from_errno("", errno);
    return {};
  }

  bool held() const override { return fd_ >= 0; }
  // A blocked write(2) returns on the writer thread's wake-up.
  bool writes_from_any_thread() const override { return true; }
  Status write_held(const char* data, std::size_t size,
                    std::size_t* written) override {
    return write_all(fd_, data, size, stop(), nullptr, written);
  }
  // Non-blocking for the delivery alone: the descriptor may be shared with
  // whoever started us, standard output above all.
  Status deliver(std::string_view data, Delivery& delivery) override {
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
      ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    Status status = deliver_to(fd_, data, delivery);
    if (flags >= 0)
      ::fcntl(fd_, F_SETFL, flags);
    return status;
  }

  int fd_ = -1;
  bool ours_ = false;  // opened here, not standard output
};

}  // namespace

std::unique_ptr<FileDestination> make_file_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop) {
  return std::make_unique<FdDestination>(path, files, stop);
}

}  // namespace zep::os
