#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform-posix.h"

namespace zep::posix {
namespace {

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const StopRequest& stop) : fd_(fd), stop_(stop) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) {
        *count = static_cast<std::size_t>(n);
        return {};
      }
      if (errno != EINTR)
        return Status::from_errno("", errno);
      if (stop_.pending())
        return Status::interrupted(stop_.signal());
    }
  }

 private:
  int fd_;
  const StopRequest& stop_;
};

}  // namespace

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EINTR && stop.pending())
      return Status::interrupted(stop.signal());
    return Status::from_errno("", errno);
  }
  // open() succeeds on a directory here; it only fails at the first read.
  struct stat st;
  int error_number = 0;
  if (::fstat(fd, &st) != 0)
    error_number = errno;
  else if (S_ISDIR(st.st_mode))
    error_number = EISDIR;
  if (error_number != 0) {
    ::close(fd);
    return Status::from_errno("", error_number);
  }
  *file = std::make_unique<PosixInputFile>(fd, stop);
  return {};
}

}  // namespace zep::posix
