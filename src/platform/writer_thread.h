#ifndef ZEP_PLATFORM_WRITER_THREAD_H_
#define ZEP_PLATFORM_WRITER_THREAD_H_

// A thread that hands the printer stream to its destination while the
// listing goes on. Stop signals keep going to the main thread, which reads
// and talks to the console as before; a write of this thread that blocks
// is made to return by interrupt(), as a signal makes the main thread's
// return, and then sees the stop for itself.

#include <functional>
#include <memory>

namespace zep::os {

class WriterThread {
 public:
  // Waits for the thread's body to return.
  virtual ~WriterThread() = default;
  // Makes the thread's blocking call, if it is in one, return now.
  virtual void interrupt() = 0;
};

// Runs `body` on a new thread; null where none can be had (the stream
// then writes on the caller's thread).
std::unique_ptr<WriterThread> start_writer_thread(std::function<void()> body);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_WRITER_THREAD_H_
