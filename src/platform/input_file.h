#ifndef ZEP_PLATFORM_INPUT_FILE_H_
#define ZEP_PLATFORM_INPUT_FILE_H_

#include <cstddef>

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
};

}  // namespace zep

#endif  // ZEP_PLATFORM_INPUT_FILE_H_
