/*
 * Carries a job's bytes to its PAPPL device and turns a failed write into a message for the job.
 * Both write() and deliver_after_interrupt() go through write_to_device(), which sorts failures
 * into cancellation, timeout and other errors. The timeout kept here serves only that message;
 * PAPPL enforces its own copy.
 */
#include "printer_app/device_destination.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace zep {
namespace {

int device_timeout = 0;

}  // namespace

void set_device_timeout(int seconds) {
  device_timeout = seconds;
  papplDeviceSetWriteTimeout(seconds);
}

Status write_to_device(pappl_job_t* job, pappl_device_t* device,
                       std::string_view bytes) {
  if (bytes.empty())
    return {};
  // Cleared so that an earlier call's errno cannot pass for this write's reason, and saved below
  // before other calls can change it.
  errno = 0;
  if (papplDeviceWrite(device, bytes.data(), bytes.size()) >= 0)
    return {};
  const int why = errno;
  // Tested before the timeout, so a cancelled job does not mark the printer offline.
  if (papplJobIsCanceled(job))
    return Status::error("the job was cancelled");
  if (why == ETIMEDOUT) {
    papplPrinterSetReasons(papplJobGetPrinter(job), PAPPL_PREASON_OFFLINE,
                           PAPPL_PREASON_NONE);
    std::string said = "the printer took nothing for ";
    said.append(std::to_string(device_timeout)).append(" seconds");
    return Status::error(said);
  }
  if (why != 0)
    return Status::error(std::strerror(why));
  return Status::error("the device failed");
}

Status DeviceDestination::write(const char* data, std::size_t size) {
  // The bytes still go out after the request, which is made only if none is pending.
  if (papplJobIsCanceled(job_) && !stop_.pending())
    stop_.request(SIGTERM);
  Status written = write_to_device(job_, device_, {data, size});
  if (written.ok())
    handed_ += size;
  return written;
}

bool DeviceDestination::all_taken() {
  // Flushed first, as bytes PAPPL still holds are not yet in write_bytes.
  papplDeviceFlush(device_);
  pappl_devmetrics_t metrics;
  papplDeviceGetMetrics(device_, &metrics);
  return metrics.write_bytes == handed_;
}

Status DeviceDestination::close() {
  papplDeviceFlush(device_);
  return {};
}

Status DeviceDestination::deliver_after_interrupt(
    const char* data, std::size_t size, const std::function<void()>&) {
  Status put_status = write_to_device(job_, device_, {data, size});
  papplDeviceFlush(device_);
  return put_status;
}

}  // namespace zep
