// The program's memory under DOS: what DOS gave us past the stack, in the
// heap of heap-dos.cc; and the program's start and end.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/heap-dos.h"
#include "platform/platform-dos.h"

extern "C" {
extern char zep_dos_heap_start[];
extern std::uint32_t zep_dos_image_base;
}

namespace zep::dos {
namespace {

constexpr std::size_t kAlignment = 16;

constinit Heap heap;

void* allocate(std::size_t size, std::size_t alignment) {
  return heap.allocate(size, alignment);
}

void release(void* pointer) { heap.release(pointer); }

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

// Before the static objects and main: the memory block DOS gave us ends
// where the PSP's word at 2 says.
void zep_dos_start() {
  std::uint32_t top_segment =
      peek(psp_segment(), 2) | (peek(psp_segment(), 3) << 8);
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(zep_dos_heap_start);
  start = (start + kAlignment - 1) & ~std::uintptr_t{kAlignment - 1};
  char* end = reinterpret_cast<char*>((top_segment << 4) - zep_dos_image_base);
  heap.add(reinterpret_cast<char*>(start), end);
  copy_environment();
}

void* malloc(std::size_t size) { return allocate(size, kAlignment); }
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
  void* pointer = allocate(size, kAlignment);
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
  return allocate(size, kAlignment);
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
