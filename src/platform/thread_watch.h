#ifndef ZEP_PLATFORM_THREAD_WATCH_H_
#define ZEP_PLATFORM_THREAD_WATCH_H_

namespace zep::os {

// Threads that a library starts for one routine of its own, seen as they
// start and end (POSIX): a front end can keep a library from running the
// routine twice at once for one argument, which its own locking fails to
// prevent. Only programs that set a watch have the hook in them.
using ThreadRoutine = void* (*)(void*);
struct ThreadWatch {
  ThreadRoutine routine;
  // Before a thread of `routine` starts for `argument`: false, and a
  // thread that does nothing starts instead, so that the library's own
  // bookkeeping of the start holds.
  bool (*admit)(void* argument);
  // After the routine returned, on its thread.
  void (*ended)(void* argument);
};

// Watches from now on; one watch for the process, set before the library
// starts threads.
void watch_thread_starts(const ThreadWatch& watch);

}  // namespace zep::os

#endif  // ZEP_PLATFORM_THREAD_WATCH_H_
