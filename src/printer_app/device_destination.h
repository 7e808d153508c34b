#ifndef ZEP_PRINTER_APP_DEVICE_DESTINATION_H_
#define ZEP_PRINTER_APP_DEVICE_DESTINATION_H_

#include <pappl/pappl.h>

#include "platform/printer_destination.h"
#include "util/stop_request.h"

namespace zep {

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

 private:
  Status put(const char* data, std::size_t size);

  pappl_job_t* job_;
  pappl_device_t* device_;
  StopRequest& stop_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_DEVICE_DESTINATION_H_
