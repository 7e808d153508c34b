// Destinations written through a handle we hold: a printer port (PRN,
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

#include "platform/platform-win32.h"
#include "util/printable.h"

namespace zep::os {
namespace {

// Compares the volume and the file index, not the names, so two spellings of a path or two hard
// links count as one file. If either query fails the answer is false.
bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return ::GetFileInformationByHandle(a, &x) &&
         ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Listing a file into itself would destroy it: a destination that is one
// of the files to print is refused before anything is written.
Status refuse_if_listed(HANDLE destination,
                        const std::vector<std::string>& files,
                        const std::string& name) {
  // A port, a pipe or a console cannot be one of the files on disk, so the list is not searched.
  if (::GetFileType(destination) != FILE_TYPE_DISK)
    return {};
  for (const std::string& file : files) {
    HANDLE other =
        ::CreateFileW(to_wide(file).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened here is passed over, not reported: this check only looks for a
    // match.
    if (other == INVALID_HANDLE_VALUE)
      continue;
    bool same = same_file(destination, other);
    ::CloseHandle(other);
    if (same)
      return Status::error(printable(name) + ": is also a file to print");
  }
  return {};
}

// Cuts the main thread's blocked write short when the printer has taken
// nothing for the patience, and says once, after a second, that it waits.
class DeliveryWatch {
 public:
  // The thread starts in the initializer list and uses the other members at once, so thread_ must
  // stay the last one declared. `waiting` is held by reference and must outlive the watch.
  explicit DeliveryWatch(const std::function<void()>& waiting)
      : waiting_(waiting), thread_([this] { watch(); }) {}
  // The notify spares the destructor the rest of a 200 ms wait, and the join keeps the thread from
  // touching members already destroyed.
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

  // The mutex is held except inside wait_for, so waiting_ runs on this thread with it locked and
  // must not call progress or gave_up. An early wake-up does no harm, since the idle time is
  // measured afresh on every turn.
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
        // Restarts the count, so the next cancel comes after another full patience and not 200 ms
        // later; gave_up_ stays set.
        last_progress_ = Clock::now();
      }
    }
  }

  const std::function<void()>& waiting_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Clock::time_point last_progress_ = Clock::now();
  bool done_ = false;
  bool announced_ = false;
  bool gave_up_ = false;
  std::thread thread_;
};

// Holds the writing and the delivery after an interrupt; the derived classes open and close.
// handle_ stays null until open succeeds, and stop_ is a reference that must outlive the
// destination.
class HandleDestination : public PrinterDestination {
 public:
  HandleDestination(std::vector<std::string> files, const StopRequest& stop)
      : files_(std::move(files)), stop_(stop) {}

  Status write(const char* data, std::size_t size) override {
    std::size_t written = 0;
    Status status = write_all(handle_, data, size, stop_, &written);
    // If 60 of 100 bytes went out, the last 40 are saved for deliver_after_interrupt.
    if (status.is_interrupted())
      undelivered_.assign(data + written, size - written);
    return status;
  }

  bool finishes_on_interrupt() const override { return true; }

  Status deliver_after_interrupt(
      const char* data, std::size_t size,
      const std::function<void()>& waiting) override {
    if (handle_ == nullptr)
      return {};
    // The new bytes go behind the saved tail, so the printer gets everything in the order it was
    // written.
    undelivered_.append(data, size);
    Status status = deliver(undelivered_, waiting);
    undelivered_.clear();
    if (!status.ok())
      return status.with_suffix(
          "; the rest of the listing and the reset were not sent");
    return status;
  }

 protected:
  // In small pieces, so that progress is seen and a second Ctrl-C or the
  // patience running out cuts the delivery at once.
  Status deliver(std::string_view data, const std::function<void()>& waiting) {
    constexpr std::size_t kPiece = 4096;
    // The interrupt that led here is already counted, so only a change means a new one: with 1 at
    // the start, 2 ends the delivery.
    const int stops_before = stop_.count();
    DeliveryWatch watch(waiting);
    // write_all gets a fresh request because stop_ still carries the first interrupt, which would
    // end the write it is meant to let through.
    StopRequest none;
    while (!data.empty()) {
      // 10000 bytes go out as 4096, 4096 and 1808.
      std::size_t piece = std::min(kPiece, data.size());
      Status status = write_all(handle_, data.data(), piece, none);
      // A second stop or the watch can make write_all fail, so both causes are tested before the
      // status; otherwise the user would read a bare system error.
      if (stop_.count() != stops_before)
        return Status::error("interrupted again");
      if (watch.gave_up())
        return Status::error("the printer took nothing for " +
                             std::to_string(kDeliveryPatienceSeconds) +
                             " seconds");
      if (!status.ok())
        return status;
      watch.progress();
      data.remove_prefix(piece);
    }
    return {};
  }

  std::vector<std::string> files_;
  const StopRequest& stop_;
  HANDLE handle_ = nullptr;
  std::string undelivered_;  // what an interrupted write left
};

// The DOS device names, with or without a colon: never files to create.
bool names_device(std::string name) {
  if (name.ends_with(':'))
    name.pop_back();
  // Taking unsigned char keeps bytes above 127 from reaching toupper as negative values, which is
  // undefined.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (name == "PRN" || name == "AUX" || name == "NUL")
    return true;
  // lpt1: has become LPT1 by now and passes; LPT0 and COM10 do not.
  return name.size() == 4 &&
         (name.starts_with("LPT") || name.starts_with("COM")) &&
         name[3] >= '1' && name[3] <= '9';
}

// Owns the handle it opens: close, cancel and the destructor all give it back.
class PathDestination : public HandleDestination {
 public:
  PathDestination(std::string path, std::vector<std::string> files,
                  const StopRequest& stop)
      : HandleDestination(std::move(files), stop), path_(std::move(path)) {}
  ~PathDestination() override { close(); }

  // A port or share is written as it is, never created; a file is emptied
  // only once it is known not to be one of the files to print.
  Status open() override {
    std::wstring wide = to_wide(path_);
    HANDLE handle;
    {
      InterruptibleCall call;
      handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    }
    DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    // CREATE_NEW fails if the file has appeared since the first attempt, so a file made meanwhile
    // is not taken for a new one.
    if (error == ERROR_FILE_NOT_FOUND && !names_device(path_)) {
      handle =
          ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    }
    if (error != 0) {
      Status failure = from_error_code(printable(path_), error);
      if (names_device(path_))
        failure = failure.with_suffix(
            "; check that the printer is connected and switched on");
      return failure;
    }
    if (Status refused = refuse_if_listed(handle, files_, path_);
        !refused.ok()) {
      ::CloseHandle(handle);
      return refused;
    }
    // The file pointer still stands at 0 after opening, so ending the file here empties it. This
    // must follow the check above, or a listed file would lose its contents before being refused.
    if (::GetFileType(handle) == FILE_TYPE_DISK)
      ::SetEndOfFile(handle);
    // Set last, so after a failed open close finds null and does nothing.
    handle_ = handle;
    return {};
  }

  Status close() override {
    HANDLE handle = handle_;
    // Cleared before closing, so the destructor's call after an explicit close or cancel does not
    // close the handle twice.
    handle_ = nullptr;
    if (handle != nullptr && !::CloseHandle(handle))
      return from_error_code("", ::GetLastError());
    return {};
  }

  void cancel(int) override { close(); }

 private:
  std::string path_;
};

// Borrows the process's handle: close and cancel leave it open, and no destructor releases it.
class StandardOutputDestination : public HandleDestination {
 public:
  using HandleDestination::HandleDestination;

  Status open() override {
    HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
      return from_error_code("standard output", ERROR_INVALID_HANDLE);
    if (Status refused = refuse_if_listed(handle, files_, "standard output");
        !refused.ok())
      return refused;
    handle_ = handle;
    return {};
  }
  Status close() override { return {}; }
  void cancel(int) override {}
};

}  // namespace

std::unique_ptr<PrinterDestination> make_path_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop) {
  return std::make_unique<PathDestination>(path, files, stop);
}

std::unique_ptr<PrinterDestination> make_standard_output_destination(
    const std::vector<std::string>& files, const StopRequest& stop) {
  return std::make_unique<StandardOutputDestination>(files, stop);
}

}  // namespace zep::os
