#ifndef ZEP_PLATFORM_PLATFORM_DOS_H_
#define ZEP_PLATFORM_PLATFORM_DOS_H_

// What the DOS parts of the platform share besides os.h: DOS's calls, made
// from protected mode through start-dos.S, and DOS's error codes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/status.h"
#include "util/stop_request.h"

namespace zep::dos {

// The registers of an int 21h call; DS and ES are real-mode segments.
struct Registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
  std::uint16_t ds = 0, es = 0;
  std::uint16_t flags = 0;
  bool failed() const { return flags & 1; }  // the carry flag
  std::uint16_t ax() const { return static_cast<std::uint16_t>(eax); }
};
static_assert(sizeof(Registers) == 32);

// int 21h; true when DOS reports no error (carry clear).
bool call(Registers& registers);

// A real-mode segment and offset for a pointer into our memory (all of it
// below 1 MB), for DS:DX or ES:DI; at most 64 KB from it can be reached.
struct RealAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};
RealAddress real_address(const void* pointer);

// A byte of memory at a real-mode address: the PSP, the environment.
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
std::uint16_t psp_segment();

// The errno value and so the text the other systems give for a DOS error
// code; a critical error (the printer out of paper, a drive not ready)
// that came with the failure says what DOS was told instead.
Status from_error_code(std::string_view context, std::uint16_t code);

// A Ctrl-C or Ctrl-Break that DOS saw (int 23h) requests a stop of
// `stop`, once the DOS call it came in has returned.
void set_stop_target(StopRequest& stop);
void take_break(StopRequest& stop);

// A path as DOS takes it, NUL-terminated; false when no file can have it:
// a NUL in it, or a wildcard, which DOS's calls on one name may match
// against the directory instead of refusing.
bool dos_path(const std::string& path, std::string* out);

// Handle calls, each a piece of at most 32 KB at a time.
Status write_all(std::uint16_t handle, const char* data, std::size_t size,
                 std::size_t* written = nullptr);
Status read(std::uint16_t handle, char* buffer, std::size_t size,
            std::size_t* count);
// DOS's device word for a handle (IOCTL 0): bit 7 a device.
bool device_info(std::uint16_t handle, std::uint16_t* info);
void close(std::uint16_t handle);

}  // namespace zep::dos

#endif  // ZEP_PLATFORM_PLATFORM_DOS_H_
