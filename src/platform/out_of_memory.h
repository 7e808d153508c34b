#ifndef ZEP_PLATFORM_OUT_OF_MEMORY_H_
#define ZEP_PLATFORM_OUT_OF_MEMORY_H_

#include <new>

namespace zep {

// Runs `body`; true when memory ran out in it. A build without exceptions
// (DOS) never sees that here: there the allocator itself ends the program,
// with the words and the status a DOS program's abort gave.
template <typename Body>
bool runs_out_of_memory(Body body) {
#if defined(__cpp_exceptions)
  try {
    body();
  } catch (const std::bad_alloc&) {
    return true;
  }
#else
  body();
#endif
  return false;
}

}  // namespace zep

#endif  // ZEP_PLATFORM_OUT_OF_MEMORY_H_
