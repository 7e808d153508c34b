#ifndef ZEP_PLATFORM_PRINTER_DESTINATION_H_
#define ZEP_PLATFORM_PRINTER_DESTINATION_H_

#include <cstddef>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/printer_setting.h"

namespace zep {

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
  // Abandons the output after an interrupt by `signal`.
  virtual void cancel(int signal) = 0;
};

// `job_title` names the spooler's job.
std::unique_ptr<PrinterDestination> make_printer_destination(
    const PrinterSetting& setting, const std::string& job_title);

}  // namespace zep

#endif  // ZEP_PLATFORM_PRINTER_DESTINATION_H_
