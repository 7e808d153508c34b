/*
 * Opens a path as a read-only Win32 handle and reads it from front to back. open_input_file()
 * turns away device names and directories first, then hands the open handle to a WindowsInputFile,
 * which closes it when destroyed. The file keeps a reference to the caller's StopRequest, which
 * must outlive it.
 */
#include <windows.h>

#include "platform/dos_device_name.h"
#include "platform/platform-win32.h"

namespace zep::os {
namespace {

class WindowsInputFile : public InputFile {
 public:
  WindowsInputFile(HANDLE handle, const StopRequest& stop)
      : handle_(handle), stop_(stop) {}
  ~WindowsInputFile() override { ::CloseHandle(handle_); }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    DWORD got = 0;
    // ReadFile takes a 32-bit length. A plain cast of 4 GiB would ask for 0 bytes, and a count of
    // 0 means the end of the file; capped, the caller gets a short read and asks again.
    DWORD wanted = size > kMaxRead ? kMaxRead : static_cast<DWORD>(size);
    BOOL ok;
    {
      InterruptibleCall call;
      ok = ::ReadFile(handle_, buffer, wanted, &got, nullptr);
    }
    if (!ok) {
      DWORD error = ::GetLastError();
      // Asked before the error code is judged: a cancelled read fails too, and must not pass for a
      // read error or the end of input.
      if (stop_.pending())
        return Status::interrupted(stop_.signal());
      // The writer of a pipe closing is the end of its input.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return {};
      return from_error_code("", error);
    }
    *count = got;
    return {};
  }

 private:
  static constexpr DWORD kMaxRead = 1u << 30;
  HANDLE handle_;
  const StopRequest& stop_;
};

}  // namespace

Status open_input_file(const std::string& path, const StopRequest& stop,
                       std::unique_ptr<InputFile>* file) {
  // AUX or COM1.TXT, in any directory, is the device: it would hold the
  // run until the port sends something.
  std::size_t name = path.find_last_of("\\/");
  // For "sub/COM1.TXT" the last separator is at 3, so "COM1.TXT" is tested; a path without a
  // separator is tested whole.
  if (is_dos_device_name(std::string_view(path).substr(
          name == std::string::npos ? 0 : name + 1)))
    return Status::error("a device, not a file");
  std::wstring wide = to_wide(path);
  // A failed query is no verdict: CreateFileW then fails or succeeds with its own reason.
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return Status::error("Is a directory");
  HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return from_error_code("", ::GetLastError());
  *file = std::make_unique<WindowsInputFile>(handle, stop);
  return {};
}

}  // namespace zep::os
