#ifndef ZEP_PLATFORM_PRINTER_DESTINATION_H_
#define ZEP_PLATFORM_PRINTER_DESTINATION_H_

#include <cstddef>
#include <functional>
#include <string>

#include "util/status.h"

namespace zep {

// Where the printer stream goes, as ZEP_PRINTER says.
struct PrinterSetting {
  enum class Kind {
    spooler,          // unset or empty: one raw job to the print spooler
    standard_output,  // "-"
    command,          // "|COMMAND": piped into COMMAND run by the shell
    path,             // a device or a file
  };
  Kind kind = Kind::spooler;
  std::string target;  // the command or the path
};

// The far end of the printer stream. Bytes pass in binary, as given.
class PrinterDestination {
 public:
  virtual ~PrinterDestination() = default;
  // The error message names the destination: "DEST: REASON".
  virtual Status open() = 0;
  // Writes every byte or fails.
  virtual Status write(const char* data, std::size_t size) = 0;
  // Ends the output; for a command or the spooler, waits for it and fails
  // when it did.
  virtual Status close() = 0;

  // Whether, when the run is interrupted, the destination should still be
  // handed what is buffered and the reset sequence (a device or a file), or
  // be cancelled instead (a command or the spooler, which would otherwise
  // print a partial job).
  virtual bool finishes_on_interrupt() const = 0;
  // For a destination that finishes on interrupt: hands over what an
  // interrupted write left undelivered, then `data`. It gives up when the
  // stop is asked for again, or when the destination takes nothing for
  // kDeliveryPatienceSeconds; `waiting` is called once if it has to wait.
  virtual Status deliver_after_interrupt(
      const char* data, std::size_t size,
      const std::function<void()>& waiting) = 0;
  // Abandons the output after an interrupt by `signal`.
  virtual void cancel(int signal) = 0;

  // Whether write() may be called from a thread other than the one that
  // opened it (one thread at a time, the rest of the calls on the opener's):
  // so for a descriptor that the writer thread's wake-up reaches when it
  // blocks.
  virtual bool writes_from_any_thread() const { return false; }

  // After a close that succeeded, what the user should be told of where
  // the output went ("request id is fx850-7 (1 file(s))\n"); mostly nothing.
  virtual std::string completion_note() const { return ""; }

  static constexpr int kDeliveryPatienceSeconds = 10;
};

// A destination that an interrupt cancels instead of finishing: a command
// or the spooler, which would otherwise print a partial job.
class CancelledOnInterrupt : public PrinterDestination {
 public:
  bool finishes_on_interrupt() const override { return false; }
  Status deliver_after_interrupt(const char*, std::size_t,
                                 const std::function<void()>&) override {
    return {};
  }
};

}  // namespace zep

#endif  // ZEP_PLATFORM_PRINTER_DESTINATION_H_
