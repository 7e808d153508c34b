// The destinations written through a handle we hold: a printer port (PRN,
// LPT1, COM1), a printer share, a file, or standard output.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_device_name.h"
#include "platform/file_destination.h"
#include "platform/platform-win32.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return ::GetFileInformationByHandle(a, &x) &&
         ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Whether `file` is the file on disk that `destination` writes.
bool is_file(HANDLE destination, const std::string& file) {
  if (::GetFileType(destination) != FILE_TYPE_DISK)
    return false;
  HANDLE other =
      ::CreateFileW(to_wide(file).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (other == INVALID_HANDLE_VALUE)
    return false;
  bool same = same_file(destination, other);
  ::CloseHandle(other);
  return same;
}

// Cuts the main thread's blocked write short when the printer has taken
// nothing for the patience, and says once, after a second, that it waits.
class DeliveryWatch {
 public:
  explicit DeliveryWatch(std::function<void()> waiting)
      : waiting_(std::move(waiting)), thread_([this] { watch(); }) {}
  ~DeliveryWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void progress() {
    std::lock_guard lock(mutex_);
    last_progress_ = Clock::now();
  }
  bool gave_up() const {
    std::lock_guard lock(mutex_);
    return gave_up_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void watch() {
    const auto patience =
        std::chrono::seconds(PrinterDestination::kDeliveryPatienceSeconds);
    std::unique_lock lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      auto idle = Clock::now() - last_progress_;
      if (!done_ && !announced_ && idle > std::chrono::seconds(1)) {
        announced_ = true;
        waiting_();
      }
      if (!done_ && idle > patience) {
        gave_up_ = true;
        cancel_main_thread_call();
        last_progress_ = Clock::now();
      }
    }
  }

  const std::function<void()> waiting_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Clock::time_point last_progress_ = Clock::now();
  bool done_ = false;
  bool announced_ = false;
  bool gave_up_ = false;
  std::thread thread_;
};

class HandleDestination : public FileDestination {
 public:
  using FileDestination::FileDestination;
  ~HandleDestination() override {
    if (ours_)
      static_cast<void>(release());
  }
  HandleDestination(const HandleDestination&) = delete;
  HandleDestination& operator=(const HandleDestination&) = delete;

 private:
  Status refuse_if_listed(HANDLE handle, const std::string& name) {
    return FileDestination::refuse_if_listed(
        name, [handle](const std::string& file) { return is_file(handle, file); });
  }

  // A port or share is written as it is, never created; a file is emptied
  // only once it is known not to be one of the files to print.
  Status open_path(const std::string& path) override {
    std::wstring wide = to_wide(path);
    HANDLE handle;
    {
      InterruptibleCall call;
      handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    }
    DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (error == ERROR_FILE_NOT_FOUND && !is_dos_device_name(path)) {
      handle =
          ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    }
    if (error != 0) {
      Status failure = from_error_code(console_safe(path), error);
      if (is_dos_device_name(path))
        failure = failure.with_suffix(
            "; check that the printer is connected and switched on");
      return failure;
    }
    if (Status refused = refuse_if_listed(handle, path); !refused.ok()) {
      ::CloseHandle(handle);
      return refused;
    }
    if (::GetFileType(handle) == FILE_TYPE_DISK)
      ::SetEndOfFile(handle);
    handle_ = handle;
    ours_ = true;
    return {};
  }

  Status open_standard_output() override {
    HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
      return from_error_code("standard output", ERROR_INVALID_HANDLE);
    if (Status refused = refuse_if_listed(handle, "standard output");
        !refused.ok())
      return refused;
    handle_ = handle;
    return {};
  }

  Status release() override {
    HANDLE handle = handle_;
    handle_ = nullptr;
    ours_ = false;
    if (handle != nullptr && !::CloseHandle(handle))
      return from_error_code("", ::GetLastError());
    return {};
  }

  bool held() const override { return handle_ != nullptr; }
  // A blocked WriteFile returns when the writer thread is cancelled.
  bool writes_from_any_thread() const override { return true; }
  Status write_held(const char* data, std::size_t size,
                    std::size_t* written) override {
    return write_all(handle_, data, size, stop(), written);
  }
  // In small pieces, so that progress is seen and a second Ctrl-C or the
  // patience running out cuts the delivery at once.
  Status deliver(std::string_view data, Delivery& delivery) override {
    constexpr std::size_t kPiece = 4096;
    DeliveryWatch watch([&delivery] { delivery.announce_wait(); });
    StopRequest none;
    while (!data.empty()) {
      std::size_t piece = std::min(kPiece, data.size());
      Status status = write_all(handle_, data.data(), piece, none);
      if (delivery.stopped_again())
        return Delivery::interrupted_again();
      if (watch.gave_up())
        return Delivery::took_nothing();
      if (!status.ok())
        return status;
      watch.progress();
      data.remove_prefix(piece);
    }
    return {};
  }

  HANDLE handle_ = nullptr;
  bool ours_ = false;  // opened here, not standard output
};

}  // namespace

std::unique_ptr<FileDestination> make_file_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop) {
  return std::make_unique<HandleDestination>(path, files, stop);
}

}  // namespace zep::os
