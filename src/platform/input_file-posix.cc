#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform-posix.h"

namespace zep::os {
namespace {

// A regular file's size, known from fstat, tells when it has all been
// read: no last read(2) just to be told so, which for many small files is
// one system call in five. A size of 0 is not believed (files in /proc
// have content and say 0), and a read that shows the size wrong goes back
// to reading until read(2) finds the end.
class PosixInputFile : public InputFile {
 public:
  static constexpr off_t kSizeUnknown = -1;

  PosixInputFile(int fd, off_t size, const StopRequest& stop)
      : fd_(fd), size_(size), left_(size), stop_(stop) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    if (left_ == 0)
      return {};
    Status status = read_some(fd_, buffer, size, nullptr, stop_, count);
    const off_t n = static_cast<off_t>(*count);
    if (status.ok())
      left_ = n == 0 || left_ == kSizeUnknown || n > left_ ? kSizeUnknown
                                                           : left_ - n;
    return status;
  }

  std::uint64_t positional_size() const override {
    return size_ == kSizeUnknown ? 0 : static_cast<std::uint64_t>(size_);
  }

  Status read_at(std::uint64_t offset, char* buffer, std::size_t size,
                 std::size_t* count) override {
    *count = 0;
    if (stop_.pending())
      return Status::interrupted(stop_.signal());
    off_t at = static_cast<off_t>(offset);
    return read_some(fd_, buffer, size, &at, stop_, count);
  }

 private:
  int fd_;
  const off_t size_;  // when opened, or kSizeUnknown
  off_t left_;  // bytes still to come, or kSizeUnknown
  const StopRequest& stop_;
};

}  // namespace

Status read_some(int fd, char* buffer, std::size_t size, off_t* offset,
                 const StopRequest& stop, std::size_t* count) {
  *count = 0;
  for (;;) {
    ssize_t n = offset ? ::pread(fd, buffer, size, *offset)
                       : ::read(fd, buffer, size);
    if (n >= 0) {
      *count = static_cast<std::size_t>(n);
      if (offset)
        *offset += n;
      return {};
    }
    if (errno != EINTR)
      return Status::from_errno("", errno);
    if (stop.pending())
      return Status::interrupted(stop.signal());
  }
}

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
  *file = std::make_unique<PosixInputFile>(
      fd,
      S_ISREG(st.st_mode) && st.st_size > 0 ? st.st_size
                                            : PosixInputFile::kSizeUnknown,
      stop);
  return {};
}

}  // namespace zep::os
