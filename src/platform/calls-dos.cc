// DOS's calls from protected mode, its errors as the other systems word
// them, and the handle calls the rest of the platform shares.

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/platform-dos.h"

extern "C" {
void zep_dos_int21(zep::dos::Registers* registers);
// Linear address where the program's own addresses start: real_address adds it to a pointer to get
// the address DOS can use.
extern std::uint32_t zep_dos_image_base;
extern std::uint16_t zep_dos_psp_segment;
extern volatile std::uint16_t zep_dos_critical_code;
extern volatile std::uint8_t zep_dos_critical_seen;
extern volatile std::uint8_t zep_dos_break_seen;
}

namespace zep::dos {
namespace {

// DOS moves at most 64 KB a call; a piece of 32 KB stays clear of that
// from any offset.
constexpr std::size_t kPiece = 32 * 1024;
// Either this code or the seen flag makes from_error_code word the failure from int 24h's code
// instead of an errno value.
constexpr std::uint16_t kFailedOnCriticalError = 0x53;

// Null until set_stop_target is called; until then call leaves a break flag standing.
StopRequest* stop_request = nullptr;

int errno_for(std::uint16_t code) {
  switch (code) {
    case 0x02:  // file not found
    case 0x03:  // path not found
    case 0x0F:  // no such drive
    case 0x12:  // no more files
      return ENOENT;
    case 0x04:
      return EMFILE;
    case 0x05:
    case 0x20:  // sharing violation
    case 0x21:  // lock violation
      return EACCES;
    case 0x06:
      return EBADF;
    case 0x08:
      return ENOMEM;
    case 0x13:
      return EROFS;
    case 0x50:  // file exists
      return EEXIST;
    default:
      return EIO;
  }
}

// What int 24h was told, as the reason of the failure.
std::string critical_text(std::uint16_t code) {
  // Only the low byte selects the text, so 0x0102 reads as 0x02, "the device is not ready".
  switch (code & 0xFF) {
    case 0x00:
      return "the disk is write-protected";
    case 0x02:
      return "the device is not ready";
    case 0x09:
      return "the printer is out of paper";
    case 0x0A:
      return "write fault";
    case 0x0B:
      return "read fault";
    default:
      return "general failure";
  }
}

}  // namespace

// The flag is cleared first, so that afterwards it speaks of this call alone. A failure must
// therefore go through from_error_code before the next call. A break is passed on whether or not
// the call succeeded, and does not change the result.
bool call(Registers& registers) {
  zep_dos_critical_seen = 0;
  zep_dos_int21(&registers);
  if (stop_request != nullptr)
    take_break(*stop_request);
  return !registers.failed();
}

// Splits the linear address so that the offset is as small as it can be: 0x12345 becomes
// 0x1234:0x0005. With at most 15 there, a whole kPiece fits behind it in the segment. The segment
// holds 16 bits, so the buffer must lie below 1 MB.
RealAddress real_address(const void* pointer) {
  std::uint32_t linear =
      zep_dos_image_base + reinterpret_cast<std::uint32_t>(pointer);
  return {static_cast<std::uint16_t>(linear >> 4),
          static_cast<std::uint16_t>(linear & 15)};
}

// The linear address is the segment times 16 plus the offset: 0x0040:0x0017 is read at 0x417.
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
  std::uint32_t linear = (std::uint32_t{segment} << 4) + offset;
  std::uint8_t byte;
  asm volatile("movb %%fs:(%1), %0" : "=q"(byte) : "r"(linear));
  return byte;
}

std::uint16_t psp_segment() { return zep_dos_psp_segment; }

Status from_error_code(std::string_view context, std::uint16_t code) {
  if (code == kFailedOnCriticalError || zep_dos_critical_seen) {
    std::string reason = critical_text(zep_dos_critical_code);
    if (context.empty())
      return Status::error(reason);
    std::string message(context);
    message.append(": ").append(reason);
    return Status::error(message);
  }
  return Status::from_errno(context, errno_for(code));
}

void set_stop_target(StopRequest& stop) { stop_request = &stop; }

void take_break(StopRequest& stop) {
  if (zep_dos_break_seen) {
    // Cleared before the request, so one break makes one request.
    zep_dos_break_seen = 0;
    stop.request(SIGINT);
  }
}

bool dos_path(const std::string& path, std::string* out) {
  // The length is given because the literal starts with a NUL, which would otherwise end it at
  // once. On refusal *out is left alone.
  if (path.find_first_of(std::string_view("\0*?", 3)) != std::string::npos)
    return false;
  *out = path;
  return true;
}

// 70000 bytes go as 32768, 32768 and 4464. A short write only moves `done` on, and the next round
// offers the rest. *written is set on failure too, and size 0 makes no call, which matters because
// DOS truncates a file on a write of zero bytes.
Status write_all(std::uint16_t handle, const char* data, std::size_t size,
                 std::size_t* written) {
  std::size_t done = 0;
  Status status;
  while (done < size) {
    std::size_t piece = std::min(kPiece, size - done);
    RealAddress at = real_address(data + done);
    Registers r;
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = piece;
    r.ds = at.segment;
    r.edx = at.offset;
    if (!call(r)) {
      status = from_error_code("", r.ax());
      break;
    }
    if (r.ax() == 0) {  // a full disk takes nothing and says nothing
      status = Status::from_errno("", ENOSPC);
      break;
    }
    done += r.ax();
  }
  if (written != nullptr)
    *written = done;
  return status;
}

// One call, of at most kPiece bytes, so a count below `size` does not mean the end of the file.
Status read(std::uint16_t handle, char* buffer, std::size_t size,
            std::size_t* count) {
  RealAddress at = real_address(buffer);
  Registers r;
  r.eax = 0x3F00;
  r.ebx = handle;
  r.ecx = std::min(kPiece, size);
  r.ds = at.segment;
  r.edx = at.offset;
  *count = 0;
  if (!call(r))
    return from_error_code("", r.ax());
  *count = r.ax();
  return {};
}

bool device_info(std::uint16_t handle, std::uint16_t* info) {
  Registers r;
  r.eax = 0x4400;
  r.ebx = handle;
  if (!call(r))
    return false;
  *info = static_cast<std::uint16_t>(r.edx);
  return true;
}

// The result is dropped, but call still resets the critical flag: turn an earlier failure into a
// Status before closing.
void close(std::uint16_t handle) {
  Registers r;
  r.eax = 0x3E00;
  r.ebx = handle;
  call(r);
}

}  // namespace zep::dos
