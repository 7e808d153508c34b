// What the C++ library's headers leave to a runtime library, for DOS,
// where none is linked. The build has no exceptions: what would throw
// ends the program as abort() does. The program has one thread: the
// helper threads are never started (helper_thread-dos.cc), so a lock is
// never contended and a wait never begins.

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/platform-dos.h"

namespace std {

void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_bad_function_call() { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
void __throw_system_error(int) { abort(); }

condition_variable::condition_variable() noexcept {}
condition_variable::~condition_variable() noexcept {}
void condition_variable::notify_one() noexcept {}
void condition_variable::notify_all() noexcept {}
void condition_variable::wait(unique_lock<mutex>&) { abort(); }

unsigned thread::hardware_concurrency() noexcept { return 1; }

namespace chrono {
inline namespace _V2 {
// The BIOS's tick count, 18.2 a second, from midnight.
steady_clock::time_point steady_clock::now() noexcept {
  std::uint32_t ticks = 0;
  for (int i = 3; i >= 0; --i)
    ticks = (ticks << 8) | zep::dos::peek(0x40, 0x6C + i);
  return time_point(duration(std::int64_t{ticks} * 54925493));
}
}  // namespace _V2
}  // namespace chrono

}  // namespace std

extern "C" {

void* __dso_handle = nullptr;

// Static objects are never destroyed: the program ends by DOS's exit.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() { std::abort(); }

int __cxa_guard_acquire(std::uint64_t* guard) {
  return *reinterpret_cast<std::uint8_t*>(guard) == 0;
}
void __cxa_guard_release(std::uint64_t* guard) {
  *reinterpret_cast<std::uint8_t*>(guard) = 1;
}

int pthread_mutex_lock(pthread_mutex_t*) noexcept { return 0; }
int pthread_mutex_unlock(pthread_mutex_t*) noexcept { return 0; }
int pthread_cond_destroy(pthread_cond_t*) noexcept { return 0; }
int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                           const struct timespec*) {
  return 0;
}
int sched_yield() { return 0; }

// The 386 has no 8-byte atomic instructions; with one thread, and no
// handler of ours that touches these, plain loads and stores do.
std::uint64_t __atomic_load_8(const volatile void* at, int) {
  return *static_cast<const volatile std::uint64_t*>(at);
}
void __atomic_store_8(volatile void* at, std::uint64_t value, int) {
  *static_cast<volatile std::uint64_t*>(at) = value;
}
std::uint64_t __atomic_fetch_add_8(volatile void* at, std::uint64_t value,
                                   int) {
  volatile std::uint64_t* p = static_cast<volatile std::uint64_t*>(at);
  std::uint64_t old = *p;
  *p = old + value;
  return old;
}

}  // extern "C"
