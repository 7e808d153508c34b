// The watch stands between a library and pthread_create: this file defines
// pthread_create, so that the program's definition is the one the
// libraries it loads call, and hands every start on to the C library's.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include "platform/thread_watch.h"

namespace zep::os {
namespace {

std::atomic<const ThreadWatch*> current{nullptr};

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*),
                       void*);

Create system_create() {
  static const Create create =
      reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return create;
}

struct Start {
  const ThreadWatch* watch;
  void* argument;
};

void* watched(void* data) {
  Start start = *static_cast<Start*>(data);
  delete static_cast<Start*>(data);
  void* result = start.watch->routine(start.argument);
  start.watch->ended(start.argument);
  return result;
}

void* nothing(void*) { return nullptr; }

}  // namespace

void watch_thread_starts(const ThreadWatch& watch) {
  static ThreadWatch kept;
  kept = watch;
  system_create();
  current.store(&kept);
}

}  // namespace zep::os

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*routine)(void*), void* argument) {
  using namespace zep::os;
  const Create create = system_create();
  const ThreadWatch* watch = current.load();
  if (!watch || routine != watch->routine)
    return create(thread, attr, routine, argument);
  if (!watch->admit(argument))
    return create(thread, attr, nothing, nullptr);
  auto* start = new Start{watch, argument};
  const int created = create(thread, attr, watched, start);
  if (created != 0) {
    delete start;
    watch->ended(argument);
  }
  return created;
}
