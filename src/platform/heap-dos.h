#ifndef ZEP_PLATFORM_HEAP_DOS_H_
#define ZEP_PLATFORM_HEAP_DOS_H_

#include <cstddef>

namespace zep::dos {

// The program's memory on DOS, where no C library has an allocator: one
// block, handed out first fit. Free blocks are kept in address order, so
// that a block given back merges with its free neighbours; what aligning a
// block leaves in front of it stays free. One thread only.
class Heap {
 public:
  // The heap takes [begin, end), 16-aligned.
  void add(char* begin, char* end);
  // Null when no free block holds `size` bytes at `alignment` (a power of
  // two; less than 16 is 16).
  void* allocate(std::size_t size, std::size_t alignment);
  void release(void* pointer);

 private:
  struct FreeBlock;
  FreeBlock* free_ = nullptr;
};

}  // namespace zep::dos

#endif  // ZEP_PLATFORM_HEAP_DOS_H_
