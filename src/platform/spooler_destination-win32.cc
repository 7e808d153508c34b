// The print spooler: the run as one RAW job to a Windows printer, which
// passes the bytes to the printer's port untouched by its driver.

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <string>

#include "platform/platform-win32.h"
#include "platform/spooler_job_title.h"
#include "platform/spooler_queue.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

const char kOtherwise[] = "set ZEP_PRINTER to a port, a file or |COMMAND";

// The queue as on Linux: the variables in lp's order, then the user's
// default printer.
std::wstring chosen_queue() {
  for (std::string_view name : kQueueVariables) {
    wchar_t value[512];
    // Gives 0 for an unset or empty variable, and the size needed for one over 511 characters;
    // both are passed over for the next name.
    DWORD n = ::GetEnvironmentVariableW(to_wide(name).c_str(), value, 512);
    if (n > 0 && n < 512)
      return value;
  }
  // The first call only measures: it leaves the needed size, terminator included, or 0 when there
  // is no default printer.
  DWORD size = 0;
  ::GetDefaultPrinterW(nullptr, &size);
  if (size == 0)
    return L"";
  std::wstring queue(size, L'\0');
  if (!::GetDefaultPrinterW(queue.data(), &size))
    return L"";
  // The size counts the terminating null: "fx850" comes back as 6 and is cut to 5, or the null
  // would end up inside messages.
  queue.resize(size > 0 ? size - 1 : 0);
  return queue;
}

class SpoolerDestination : public CancelledOnInterrupt {
 public:
  explicit SpoolerDestination(std::string title) : title_(std::move(title)) {}
  // A job that close() did not complete is deleted here; after a completed one printer_ is null
  // and nothing happens.
  ~SpoolerDestination() override { cancel(0); }
  SpoolerDestination(const SpoolerDestination&) = delete;
  SpoolerDestination& operator=(const SpoolerDestination&) = delete;

  Status open() override {
    std::wstring queue = chosen_queue();
    if (queue.empty())
      return Status::error(
          std::string("no default printer is set; choose one in the "
                      "printer settings, set LPDEST, or ") +
          kOtherwise);
    // Set before the printer is opened, since failure() puts it in its message.
    queue_ = console_safe(to_utf8(queue));
    if (!::OpenPrinterW(queue.data(), &printer_, nullptr)) {
      printer_ = nullptr;
      return failure();
    }
    std::wstring title = to_wide(title_);
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W document{title.empty() ? nullptr : title.data(), nullptr, raw};
    job_ = ::StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&document));
    if (job_ == 0) {
      // The status is made first, as ClosePrinter may replace the error code that failure() reads.
      Status status = failure();
      ::ClosePrinter(printer_);
      printer_ = nullptr;
      return status;
    }
    ::StartPagePrinter(printer_);
    return {};
  }

  Status write(const char* data, std::size_t size) override {
    while (size > 0) {
      // WritePrinter counts in 32 bits, so a larger size goes in pieces of 1 GiB: 2.5 GiB takes at
      // least three calls.
      DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      // A call that succeeds without taking a byte also counts as failed, or the loop would never
      // end.
      if (!::WritePrinter(printer_, const_cast<char*>(data), piece, &written) ||
          written == 0)
        return failure();
      data += written;
      size -= written;
    }
    return {};
  }

  Status close() override {
    if (printer_ == nullptr)
      return {};
    ::EndPagePrinter(printer_);
    if (!::EndDocPrinter(printer_)) {
      Status status = failure();
      cancel(0);
      return status;
    }
    ::ClosePrinter(printer_);
    // Null marks the job as finished, so that the destructor does not delete it.
    printer_ = nullptr;
    done_ = spooler_completion_note(queue_, static_cast<long>(job_));
    return {};
  }

  std::string completion_note() const override { return done_; }

  // The job is deleted whole: nothing of it prints.
  void cancel(int) override {
    if (printer_ == nullptr)
      return;
    if (job_ != 0)
      ::SetJobW(printer_, job_, 0, nullptr, JOB_CONTROL_DELETE);
    ::AbortPrinter(printer_);
    ::ClosePrinter(printer_);
    printer_ = nullptr;
  }

 private:
  // Has to come straight after the failed call, while GetLastError still holds its code.
  Status failure() {
    return from_error_code("printer " + queue_, ::GetLastError())
        .with_suffix(std::string("; check it in the printer settings, or ") +
                     kOtherwise);
  }

  std::string title_;
  std::string queue_;
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  std::string done_;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest&) {
  return std::make_unique<SpoolerDestination>(spooler_job_title(files));
}

}  // namespace zep::os
