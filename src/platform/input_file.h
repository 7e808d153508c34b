#ifndef ZEP_PLATFORM_INPUT_FILE_H_
#define ZEP_PLATFORM_INPUT_FILE_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/status.h"

namespace zep {

// A file opened for reading, byte for byte: no line-end translation here.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer` and sets *count (0 at the end of
  // the file). A failure's message is the reason alone; an interrupt by a
  // stop request comes back as an interrupted status.
  virtual Status read(char* buffer, std::size_t size, std::size_t* count) = 0;
  // As read(), but the bytes may be handed out where they lie, in a block
  // of the file's own that stays valid until the next call; `buffer` is
  // for a file that has none.
  virtual Status read_view(char* buffer, std::size_t size,
                           std::string_view* bytes) {
    std::size_t count = 0;
    Status status = read(buffer, size, &count);
    *bytes = std::string_view(buffer, count);
    return status;
  }

  // A regular file's size when opened, for read_at(); 0 for anything
  // read_at() cannot read (a pipe, a device, a file whose size says
  // nothing of its bytes).
  virtual std::uint64_t positional_size() const { return 0; }
  // Reads up to `size` bytes from `offset` as read() does, without moving
  // where read() goes on, and safely from several threads at once. A stop
  // request pending at the call comes back as an interrupted status: the
  // signal need not have reached this thread.
  virtual Status read_at(std::uint64_t offset, char* buffer, std::size_t size,
                         std::size_t* count) {
    (void)offset, (void)buffer, (void)size;
    *count = 0;
    return Status::from_errno("", ESPIPE);
  }
};

}  // namespace zep

#endif  // ZEP_PLATFORM_INPUT_FILE_H_
