// The program's memory under DOS: what DOS gave us past the stack, handed
// out by a first-fit allocator (the program is single-threaded); and the
// program's start and end.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform-dos.h"

extern "C" {
extern char zep_dos_heap_start[];
extern std::uint32_t zep_dos_image_base;
}

namespace zep::dos {
namespace {

// A block starts with its size, the header included; a free block then
// holds the next free one, in address order so that neighbours merge.
struct FreeBlock {
  std::size_t size;
  FreeBlock* next;
};
constexpr std::size_t kHeader = 16;  // keeps what we hand out 16-aligned
constexpr std::size_t kSmallest = 32;

FreeBlock* free_list = nullptr;

std::uintptr_t align_up(std::uintptr_t value, std::size_t alignment) {
  return (value + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
}

char* as_bytes(FreeBlock* block) { return reinterpret_cast<char*>(block); }

FreeBlock* make_free(char* at, std::size_t size, FreeBlock* next) {
  FreeBlock* block = reinterpret_cast<FreeBlock*>(at);
  block->size = size;
  block->next = next;
  return block;
}

// Where in `block` a payload aligned to `alignment` can start with a
// header before it and either no free part or a usable one in front.
std::uintptr_t payload_in(FreeBlock* block, std::size_t alignment) {
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t payload = align_up(start + kHeader, alignment);
  while (payload - kHeader != start && payload - kHeader - start < kSmallest)
    payload += alignment;
  return payload;
}

void* allocate(std::size_t size, std::size_t alignment) {
  if (alignment < kHeader)
    alignment = kHeader;
  if (size > 0x7FFFFFFF)
    return nullptr;
  std::size_t need = align_up(size, kHeader) + kHeader;
  for (FreeBlock** link = &free_list; *link != nullptr; link = &(*link)->next) {
    FreeBlock* block = *link;
    char* begin = as_bytes(block);
    char* end = begin + block->size;
    char* chunk = reinterpret_cast<char*>(payload_in(block, alignment)) - kHeader;
    if (chunk + need > end || chunk + need < chunk)
      continue;
    std::size_t rest = end - (chunk + need);
    if (rest < kSmallest) {
      need += rest;
      rest = 0;
    }
    FreeBlock* next = block->next;
    if (rest > 0)
      next = make_free(chunk + need, rest, next);
    if (chunk > begin)
      make_free(begin, chunk - begin, next);
    else
      *link = next;
    *reinterpret_cast<std::size_t*>(chunk) = need;
    return chunk + kHeader;
  }
  return nullptr;
}

void release(void* pointer) {
  if (pointer == nullptr)
    return;
  char* chunk = static_cast<char*>(pointer) - kHeader;
  std::size_t size = *reinterpret_cast<std::size_t*>(chunk);
  FreeBlock** link = &free_list;
  FreeBlock* before = nullptr;
  while (*link != nullptr && as_bytes(*link) < chunk) {
    before = *link;
    link = &(*link)->next;
  }
  FreeBlock* block = make_free(chunk, size, *link);
  *link = block;
  if (block->next != nullptr && chunk + block->size == as_bytes(block->next)) {
    block->size += block->next->size;
    block->next = block->next->next;
  }
  if (before != nullptr && as_bytes(before) + before->size == chunk) {
    before->size += block->size;
    before->next = block->next;
  }
}

[[noreturn]] void out_of_memory() { std::abort(); }

// The environment, copied out of DOS's block before anything can use it.
char* environment = nullptr;

void copy_environment() {
  std::uint16_t segment =
      peek(psp_segment(), 0x2C) | (peek(psp_segment(), 0x2D) << 8);
  std::size_t size = 0;
  while (size < 32768 &&
         (peek(segment, size) != 0 || peek(segment, size + 1) != 0))
    ++size;
  environment = static_cast<char*>(allocate(size + 2, 1));
  if (environment == nullptr)
    out_of_memory();
  for (std::size_t i = 0; i < size; ++i)
    environment[i] = static_cast<char>(peek(segment, i));
  environment[size] = environment[size + 1] = '\0';
}

}  // namespace
}  // namespace zep::dos

using namespace zep::dos;

extern "C" {

// main's arguments: its name alone; the platform reads the command line
// from the PSP.
char zep_dos_program_name[] = "zep";
char* zep_dos_argv[] = {zep_dos_program_name, nullptr};

// Before main: the memory block DOS gave us ends where the PSP's word at 2
// says.
void zep_dos_start() {
  std::uint32_t top_segment =
      peek(psp_segment(), 2) | (peek(psp_segment(), 3) << 8);
  char* start = reinterpret_cast<char*>(
      align_up(reinterpret_cast<std::uintptr_t>(zep_dos_heap_start), kHeader));
  char* end = reinterpret_cast<char*>((top_segment << 4) - zep_dos_image_base);
  if (end > start + kSmallest)
    free_list = make_free(start, end - start, nullptr);
  copy_environment();
}

void* malloc(std::size_t size) { return allocate(size, kHeader); }
void free(void* pointer) { release(pointer); }

char* getenv(const char* name) {
  std::size_t length = std::strlen(name);
  for (char* entry = environment; entry != nullptr && *entry != '\0';
       entry += std::strlen(entry) + 1)
    if (std::strncmp(entry, name, length) == 0 && entry[length] == '=')
      return entry + length + 1;
  return nullptr;
}

void exit(int status) {
  Registers r;
  r.eax = 0x4C00 | (status & 0xFF);
  call(r);
  for (;;) {
  }
}

// As a DOS program's abort() did: these words on standard error, and 3.
void abort() {
  static const char text[] = "Abnormal program termination\r\n";
  static_cast<void>(write_all(2, text, sizeof text - 1));
  exit(3);
}

}  // extern "C"

void* operator new(std::size_t size) {
  void* pointer = allocate(size, kHeader);
  if (pointer == nullptr)
    out_of_memory();
  return pointer;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* pointer = allocate(size, static_cast<std::size_t>(alignment));
  if (pointer == nullptr)
    out_of_memory();
  return pointer;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, kHeader);
}
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept {
  release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
  release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
  release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
  release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
  release(pointer);
}
