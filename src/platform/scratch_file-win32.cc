/*
 * Keeps a stream in a temporary file so that it can be read again from its start.
 * make_scratch_file creates the file and hands its one handle to a WindowsScratchFile, which
 * closes it on destruction. Each reader from read_back borrows that handle and keeps an offset of
 * its own, so it must not be used once the file object is gone.
 */
#include <windows.h>

#include <string>

#include "platform/platform-win32.h"
#include "platform/scratch_file.h"

namespace zep::os {
namespace {

// Reads the file from its start at an offset of its own, so that the
// writer's position is never moved.
class ScratchReader : public InputFile {
 public:
  ScratchReader(HANDLE handle, const StopRequest& stop)
      : handle_(handle), stop_(stop) {}

  Status read(char* buffer, std::size_t size, std::size_t* count) override {
    *count = 0;
    OVERLAPPED at{};
    // The 64-bit offset is split into halves: 5 GiB (0x140000000) gives Offset 0x40000000 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    DWORD got = 0;
    DWORD wanted = size > kMaxRead ? kMaxRead : static_cast<DWORD>(size);
    if (!::ReadFile(handle_, buffer, wanted, &got, &at)) {
      DWORD error = ::GetLastError();
      // With an explicit offset, a read at the end of the file fails with this code; it is
      // reported as success with a count of 0.
      if (error == ERROR_HANDLE_EOF)
        return {};
      if (stop_.pending())
        return Status::interrupted(stop_.signal());
      return from_error_code("", error);
    }
    *count = got;
    // Advances by what arrived, not by what was asked for, so a short read skips nothing.
    offset_ += got;
    return {};
  }

 private:
  static constexpr DWORD kMaxRead = 1u << 30;
  HANDLE handle_;
  unsigned long long offset_ = 0;
  const StopRequest& stop_;
};

class WindowsScratchFile : public ScratchFile {
 public:
  WindowsScratchFile(HANDLE handle, std::string directory,
                     const StopRequest& stop)
      : handle_(handle), directory_(std::move(directory)), stop_(stop) {}
  ~WindowsScratchFile() override { ::CloseHandle(handle_); }
  WindowsScratchFile(const WindowsScratchFile&) = delete;
  WindowsScratchFile& operator=(const WindowsScratchFile&) = delete;

  Status write(const char* data, std::size_t size) override {
    return write_all(handle_, data, size, stop_).prefixed(directory_);
  }
  Status read_back(std::unique_ptr<InputFile>* reader) override {
    *reader = std::make_unique<ScratchReader>(handle_, stop_);
    return {};
  }

 private:
  HANDLE handle_;
  std::string directory_;
  const StopRequest& stop_;
};

}  // namespace

// Opened unshared and deleted when its last handle closes, which the
// system does for us however the process ends.
Status make_scratch_file(const StopRequest& stop,
                         std::unique_ptr<ScratchFile>* file) {
  wchar_t directory[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH)
    return from_error_code("the temporary directory", ::GetLastError());
  std::string shown = to_utf8(std::wstring_view(directory, length));
  wchar_t name[MAX_PATH + 1];
  // Passing 0 makes the system pick an unused name and create an empty file under it, which is why
  // the open below uses CREATE_ALWAYS.
  if (::GetTempFileNameW(directory, L"zep", 0, name) == 0)
    return from_error_code(shown, ::GetLastError());
  HANDLE handle = ::CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved first, since DeleteFileW may overwrite it. The delete is needed because no handle was
    // opened that would remove the file on closing.
    DWORD error = ::GetLastError();
    ::DeleteFileW(name);
    return from_error_code(shown, error);
  }
  *file = std::make_unique<WindowsScratchFile>(handle, shown, stop);
  return {};
}

}  // namespace zep::os
