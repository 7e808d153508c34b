#ifndef ZEP_PLATFORM_SCRATCH_FILE_H_
#define ZEP_PLATFORM_SCRATCH_FILE_H_

#include <cstddef>
#include <memory>

#include "platform/input_file.h"
#include "util/status.h"

namespace zep {

// A file of the process's own in the temporary directory, for a document
// that comes on a stream but must be read more than once. No other process
// can open it, and it is gone however the process ends: it has no name
// from the moment it is made.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  // Appends every byte or fails; a failure names the directory.
  [[nodiscard]] virtual Status write(const char* data, std::size_t size) = 0;
  // A reader of everything written, from the start; the file must outlive
  // it.
  [[nodiscard]] virtual Status read_back(
      std::unique_ptr<InputFile>* reader) = 0;
};

}  // namespace zep

#endif  // ZEP_PLATFORM_SCRATCH_FILE_H_
