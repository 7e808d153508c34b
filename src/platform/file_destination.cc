/*
 * Keeps what an interrupted write left unsent and sends it ahead of the data of the delivery that
 * follows. write() fills undelivered_ and deliver_after_interrupt() empties it, while the calls to
 * the system go through the virtual write_held() and deliver(). The two factories at the end
 * differ only in the path they pass on.
 */
#include "platform/file_destination.h"

#include "platform/os.h"
#include "util/console_safe.h"

namespace zep::os {

Status FileDestination::write(const char* data, std::size_t size) {
  std::size_t written = 0;
  // With 10 bytes given and 4 out before the interrupt, the last 6 are kept; any other failure
  // keeps nothing.
  Status status = write_held(data, size, &written);
  // After what an earlier interrupt left, in order.
  if (status.is_interrupted())
    undelivered_.append(data + written, size - written);
  return status;
}

Status FileDestination::deliver_after_interrupt(
    const char* data, std::size_t size, const std::function<void()>& waiting) {
  if (!held())
    return {};
  undelivered_.append(data, size);
  Delivery delivery(stop_, waiting);
  Status status = deliver(undelivered_, delivery);
  undelivered_.clear();
  return status.with_suffix(
      "; the rest of the listing and the reset were not sent");
}

Status FileDestination::refuse_if_listed(
    const std::string& name,
    const std::function<bool(const std::string&)>& is_destination) const {
  for (const std::string& file : files_)
    if (is_destination(file))
      return Status::error(console_safe(name) + ": is also a file to print");
  return {};
}

std::unique_ptr<PrinterDestination> make_path_destination(
    const std::string& path, const std::vector<std::string>& files,
    const StopRequest& stop) {
  return make_file_destination(path, files, stop);
}

std::unique_ptr<PrinterDestination> make_standard_output_destination(
    const std::vector<std::string>& files, const StopRequest& stop) {
  return make_file_destination("", files, stop);
}

}  // namespace zep::os
