#ifndef ZEP_PRINTER_APP_DEVICE_DESTINATION_H_
#define ZEP_PRINTER_APP_DEVICE_DESTINATION_H_

#include <pappl/pappl.h>

#include <string_view>

#include "platform/printer_destination.h"
#include "util/stop_request.h"

namespace zep {

// How long a write to a printer may take nothing before its job ends (0:
// for ever); set once, before the server starts.
void set_device_timeout(int seconds);

// Writes `bytes` to the job's device. A printer that took nothing for the
// timeout is marked offline (until a job opens it again) and the job's
// message says so; the error says why the write failed, without a prefix.
Status write_to_device(pappl_job_t* job, pappl_device_t* device,
                       std::string_view bytes);

// The printer stream of a PAPPL job: the printer's device, open for the
// job. A job cancelled by a client asks the listing to stop, which then
// ends the job with the reset, so that the printer is left as it was.
class DeviceDestination : public PrinterDestination {
 public:
  DeviceDestination(pappl_job_t* job, pappl_device_t* device,
                    StopRequest& stop)
      : job_(job), device_(device), stop_(stop) {}

  Status open() override { return {}; }
  Status write(const char* data, std::size_t size) override;
  Status close() override;
  bool finishes_on_interrupt() const override { return true; }
  Status deliver_after_interrupt(const char* data, std::size_t size,
                                 const std::function<void()>&) override;
  void cancel(int) override {}

  // Pushes out what PAPPL holds; whether the printer has taken every
  // byte written so far.
  bool all_taken();

 private:
  pappl_job_t* job_;
  pappl_device_t* device_;
  StopRequest& stop_;
  std::size_t handed_ = 0;  // bytes papplDeviceWrite accepted
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_DEVICE_DESTINATION_H_
