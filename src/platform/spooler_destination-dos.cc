#include "platform/file_destination.h"
#include "platform/os.h"

namespace zep::os {

// DOS has no spooler: the printer is PRN, the first parallel port unless
// MODE has sent it elsewhere.
std::unique_ptr<PrinterDestination> make_spooler_destination(
    const std::vector<std::string>& files, const StopRequest& stop) {
  return make_file_destination("PRN", files, stop);
}

}  // namespace zep::os
