#ifndef ZEP_UTIL_ALIGNED_BUFFER_H_
#define ZEP_UTIL_ALIGNED_BUFFER_H_

#include <cstddef>
#include <memory>
#include <new>

namespace zep {

// An uninitialised byte buffer that starts on a 4 KB boundary. The kernel
// copies file data to and from such a buffer at full speed; the 16-byte
// offset that malloc gives a large block costs read(2) and write(2) about
// half their speed.
class AlignedBuffer {
 public:
  static constexpr std::size_t kAlignment = 4096;

  explicit AlignedBuffer(std::size_t size)
      : data_(static_cast<char*>(
            ::operator new[](size, std::align_val_t{kAlignment}))) {}

  char* get() const { return data_.get(); }

 private:
  struct Free {
    void operator()(char* p) const {
      ::operator delete[](p, std::align_val_t{kAlignment});
    }
  };
  std::unique_ptr<char, Free> data_;
};

}  // namespace zep

#endif  // ZEP_UTIL_ALIGNED_BUFFER_H_
