#include "platform/input_file.h"

#include "platform/interrupt.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {
namespace {

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  ReadResult read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0)
        return {static_cast<std::size_t>(n), {}};
      if (errno != EINTR || pending_interrupt())
        return {0, Error{errno_text(errno)}};
    }
  }

 private:
  int fd_;
};

}  // namespace

OpenResult open_input_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {nullptr, Error{errno_text(errno)}};
  // open() succeeds on a directory here; it only fails at the first read.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error_number = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return {nullptr, Error{errno_text(error_number)}};
  }
  return {std::make_unique<PosixInputFile>(fd), {}};
}

}  // namespace zep
