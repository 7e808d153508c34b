/*
 * Hands out memory from a singly linked list of free blocks whose links live inside the free
 * memory itself. allocate() takes the first block that fits, splits off what is left in front and
 * behind, and writes the size just before the payload. release() reads that size back and puts the
 * block in its place by address, merged with the neighbours it touches. Both keep the order of the
 * list, which the merging needs.
 */
#include "platform/heap-dos.h"

#include <cstdint>
#include <new>

namespace zep::dos {

// A block starts with its size, the header included; a free block then
// holds the next free one.
struct Heap::FreeBlock {
  std::size_t size;
  FreeBlock* next;
};

namespace {

constexpr std::size_t kHeader = 16;  // keeps what is handed out 16-aligned
constexpr std::size_t kSmallest = 32;

std::uintptr_t align_up(std::uintptr_t value, std::size_t alignment) {
  return (value + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
}

std::uintptr_t address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

}  // namespace

void Heap::add(char* begin, char* end) {
  if (end - begin < static_cast<std::ptrdiff_t>(kSmallest))
    return;
  free_ = new (begin) FreeBlock{static_cast<std::size_t>(end - begin), free_};
}

void* Heap::allocate(std::size_t size, std::size_t alignment) {
  if (alignment < kHeader)
    alignment = kHeader;
  // Without this limit, rounding up and adding the header could wrap a huge size to a small one.
  if (size > (std::size_t{1} << (sizeof(std::size_t) * 8 - 2)))
    return nullptr;
  std::size_t need = align_up(size, kHeader) + kHeader;
  for (FreeBlock** link = &free_; *link != nullptr; link = &(*link)->next) {
    FreeBlock* block = *link;
    const std::uintptr_t begin = address(block);
    const std::uintptr_t end = begin + block->size;
    // The payload aligned, with its header before it and, in front of
    // that, nothing or a block large enough to stay free.
    std::uintptr_t payload = align_up(begin + kHeader, alignment);
    // With alignment 64 and a block at 0x1020, the payload would be at 0x1040 and the gap 16
    // bytes, too few to stay free, so the payload moves to 0x1080 and the gap is 80.
    while (payload - kHeader != begin && payload - kHeader - begin < kSmallest)
      payload += alignment;
    const std::uintptr_t chunk = payload - kHeader;
    if (chunk >= end || end - chunk < need)
      continue;
    std::size_t rest = end - chunk - need;
    // Too small a tail joins the allocation, and need grows so that release() gets it back.
    if (rest < kSmallest) {
      need += rest;
      rest = 0;
    }
    FreeBlock* next = block->next;
    if (rest > 0)
      next = new (reinterpret_cast<void*>(chunk + need)) FreeBlock{rest, next};
    if (chunk > begin) {
      block->size = chunk - begin;
      block->next = next;
    } else {
      *link = next;
    }
    *reinterpret_cast<std::size_t*>(chunk) = need;
    return reinterpret_cast<void*>(payload);
  }
  return nullptr;
}

void Heap::release(void* pointer) {
  if (pointer == nullptr)
    return;
  const std::uintptr_t chunk = address(pointer) - kHeader;
  const std::size_t size = *reinterpret_cast<std::size_t*>(chunk);
  FreeBlock** link = &free_;
  FreeBlock* before = nullptr;
  while (*link != nullptr && address(*link) < chunk) {
    before = *link;
    link = &(*link)->next;
  }
  FreeBlock* block = new (reinterpret_cast<void*>(chunk)) FreeBlock{size, *link};
  *link = block;
  // The following neighbour comes first, so that the merge below takes over both at once.
  if (block->next != nullptr && chunk + block->size == address(block->next)) {
    block->size += block->next->size;
    block->next = block->next->next;
  }
  if (before != nullptr && address(before) + before->size == chunk) {
    before->size += block->size;
    before->next = block->next;
  }
}

}  // namespace zep::dos
