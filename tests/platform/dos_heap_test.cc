// The DOS build's allocator, on a block of the test's own.

#include "platform/heap-dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zep::dos {
namespace {

constexpr std::size_t kArena = 64 * 1024;

class DosHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Half a page past a page boundary, wherever the vector lies: the
    // 4 KB-aligned block then always has room before it.
    memory_.resize(kArena + 8192);
    begin_ = align(memory_.data(), 4096) + 2048;
    heap_.add(begin_, begin_ + kArena);
  }

  static char* align(char* p, std::size_t alignment) {
    auto value = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((value + alignment - 1) & ~(alignment - 1));
  }
  bool inside(const void* p, std::size_t size) const {
    auto* c = static_cast<const char*>(p);
    return c >= begin_ && c + size <= begin_ + kArena;
  }

  std::vector<char> memory_;
  char* begin_ = nullptr;
  Heap heap_;
};

struct Live {
  char* at;
  std::size_t size;
};

// Every block handed out is aligned, inside the heap, and apart from every
// other live one; filling it disturbs none of them.
TEST_F(DosHeapTest, BlocksAreAlignedAndApart) {
  const struct {
    std::size_t size, alignment;
  } requests[] = {{1, 1},    {0, 16},    {100, 16},  {4000, 4096}, {17, 8},
                  {31, 32},  {5000, 16}, {64, 4096}, {3, 1024},    {200, 64}};
  std::vector<Live> live;
  for (auto [size, alignment] : requests) {
    char* p = static_cast<char*>(heap_.allocate(size, alignment));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::max<std::size_t>(alignment, 16), 0u);
    EXPECT_TRUE(inside(p, size));
    std::fill(p, p + size, static_cast<char>(live.size() + 1));
    live.push_back({p, size});
  }
  for (std::size_t i = 0; i < live.size(); ++i) {
    for (std::size_t j = 0; j < live[i].size; ++j)
      ASSERT_EQ(live[i].at[j], static_cast<char>(i + 1)) << i;
    for (std::size_t k = i + 1; k < live.size(); ++k)
      EXPECT_TRUE(live[i].at + live[i].size <= live[k].at ||
                  live[k].at + live[k].size <= live[i].at)
          << i << " and " << k;
  }
}

// Whatever order blocks come back in, they merge again into one that holds
// nearly the whole heap; the room an alignment left in front is used.
TEST_F(DosHeapTest, FreedBlocksMergeAgain) {
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 3, 5, 0, 2, 4}, {2, 0, 4, 5, 3, 1}};
  for (const std::vector<int>& order : orders) {
    std::vector<void*> blocks;
    for (std::size_t size : {100, 9000, 4096, 1, 20000, 333})
      blocks.push_back(heap_.allocate(size, size == 4096 ? 4096 : 16));
    for (void* block : blocks)
      ASSERT_NE(block, nullptr);
    for (int i : order)
      heap_.release(blocks[i]);
    void* whole = heap_.allocate(kArena - 64, 16);
    EXPECT_NE(whole, nullptr);
    heap_.release(whole);
  }
  // A 4 KB-aligned block leaves what lies before its boundary free.
  void* aligned = heap_.allocate(100, 4096);
  void* small = heap_.allocate(100, 16);
  ASSERT_NE(aligned, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_LT(small, aligned);
}

TEST_F(DosHeapTest, FullHeapSaysSo) {
  EXPECT_EQ(heap_.allocate(kArena, 16), nullptr);
  EXPECT_EQ(heap_.allocate(~std::size_t{0} - 8, 16), nullptr);
  std::vector<void*> blocks;
  while (void* block = heap_.allocate(1000, 16))
    blocks.push_back(block);
  EXPECT_GE(blocks.size(), kArena / 1024 - 2);
  heap_.release(blocks[3]);
  EXPECT_EQ(heap_.allocate(2000, 16), nullptr);  // one gap, too small
  EXPECT_EQ(heap_.allocate(1000, 16), blocks[3]);
  heap_.release(nullptr);
}

}  // namespace
}  // namespace zep::dos
