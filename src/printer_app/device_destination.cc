/*
 * Sends a job's printer bytes to its PAPPL device, noticing a client's cancel on the next write.
 */
#include "printer_app/device_destination.h"

#include <csignal>

namespace zep {

Status DeviceDestination::put(const char* data, std::size_t size) {
  if (size > 0 && papplDeviceWrite(device_, data, size) < 0)
    return Status::error("Cannot write to printer: the device failed");
  return {};
}

Status DeviceDestination::write(const char* data, std::size_t size) {
  // Ask once only; this write's bytes still go out after the request.
  if (papplJobIsCanceled(job_) && !stop_.pending())
    stop_.request(SIGTERM);
  return put(data, size);
}

Status DeviceDestination::close() {
  papplDeviceFlush(device_);
  return {};
}

// Goes straight to put(), so a cancelled job's closing bytes skip the cancel check.
Status DeviceDestination::deliver_after_interrupt(
    const char* data, std::size_t size, const std::function<void()>&) {
  Status put_status = put(data, size);
  papplDeviceFlush(device_);
  return put_status;
}

}  // namespace zep
