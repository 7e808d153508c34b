#include "platform/os.h"

namespace zep::os {

// Only a document read from a stream is kept, and zep on DOS lists files
// by name: nothing asks for one.
Status make_scratch_file(const StopRequest&, std::unique_ptr<ScratchFile>*) {
  return Status::error("no scratch file on DOS");
}

}  // namespace zep::os
