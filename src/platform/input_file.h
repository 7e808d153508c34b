#ifndef ZEP_PLATFORM_INPUT_FILE_H_
#define ZEP_PLATFORM_INPUT_FILE_H_

#include <cstddef>
#include <memory>
#include <string>

#include "platform/error.h"

namespace zep {

// A file opened for reading, byte for byte: no line-end translation here.
class InputFile {
 public:
  struct ReadResult {
    std::size_t count = 0;  // 0 at the end of the file
    Status error;
  };

  virtual ~InputFile() = default;
  virtual ReadResult read(char* buffer, std::size_t size) = 0;
};

struct OpenResult {
  std::unique_ptr<InputFile> file;  // null when error is set
  Status error;
};

// Opens a regular file (or anything else that reads as a stream of bytes);
// a directory is refused.
OpenResult open_input_file(const std::string& path);

}  // namespace zep

#endif  // ZEP_PLATFORM_INPUT_FILE_H_
