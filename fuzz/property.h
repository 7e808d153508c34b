#ifndef ZEP_FUZZ_PROPERTY_H_
#define ZEP_FUZZ_PROPERTY_H_

#include <cstdio>
#include <cstdlib>

namespace zep::fuzzing {

// A property every input must keep: when it fails, the fuzzer's run ends
// on that input, saying which.
inline void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

}  // namespace zep::fuzzing

#endif  // ZEP_FUZZ_PROPERTY_H_
