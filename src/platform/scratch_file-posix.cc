#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/platform-posix.h"
#include "platform/scratch_file.h"

namespace zep::os {
namespace {

std::string temporary_directory() {
  const char* dir = ::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// Reads the file from its start with pread(2), so that several readers and
// the writer never share an offset.
class ScratchReader : public InputFile {
 public:
  ScratchReader(int fd, const StopRequest& stop) : fd_(fd), stop_(stop) {}

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    return read_some(fd_, buffer, size, &offset_, stop_, count);
  }

 private:
  int fd_;
  off_t offset_ = 0;
  const StopRequest& stop_;
};

class PosixScratchFile : public ScratchFile {
 public:
  PosixScratchFile(int fd, std::string directory, const StopRequest& stop)
      : fd_(fd), directory_(std::move(directory)), stop_(stop) {}
  ~PosixScratchFile() override { ::close(fd_); }
  PosixScratchFile(const PosixScratchFile&) = delete;
  PosixScratchFile& operator=(const PosixScratchFile&) = delete;

  Status write(const char* data, std::size_t size) override {
    return write_all(fd_, data, size, stop_).prefixed(directory_);
  }
  Status read_back(std::unique_ptr<InputFile>* reader) override {
    *reader = std::make_unique<ScratchReader>(fd_, stop_);
    return {};
  }

 private:
  int fd_;
  std::string directory_;
  const StopRequest& stop_;
};

// An unnamed file where the file system makes one (O_TMPFILE); elsewhere a
// named one, unlinked at once. Either way only this process can reach it.
int open_unnamed(const std::string& directory) {
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return fd;
#endif
  std::string name = directory + "/zep-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(name.c_str());
  return fd;
}

}  // namespace

Status make_scratch_file(const StopRequest& stop,
                         std::unique_ptr<ScratchFile>* file) {
  std::string directory = temporary_directory();
  int fd = open_unnamed(directory);
  if (fd < 0)
    return Status::from_errno(directory, errno);
  *file = std::make_unique<PosixScratchFile>(fd, directory, stop);
  return {};
}

}  // namespace zep::os
