#include "platform/writer_thread.h"

namespace zep::os {

// A console event cancels the blocked call of the main thread alone
// (CancelSynchronousIo): the stream's writes stay there.
std::unique_ptr<WriterThread> start_writer_thread(std::function<void()>) {
  return nullptr;
}

}  // namespace zep::os
