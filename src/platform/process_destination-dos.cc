#include "platform/os.h"
#include "util/console_safe.h"

namespace zep::os {
namespace {

// COMMAND.COM pipes through temporary files once a program has ended: no
// printer stream can be handed to a command while it is made.
class NoPipeDestination : public CancelledOnInterrupt {
 public:
  explicit NoPipeDestination(std::string command)
      : command_(std::move(command)) {}
  Status open() override {
    std::string message = "|" + console_safe(command_);
    message.append(": DOS cannot pipe to a command; set ZEP_PRINTER to a "
                   "device (LPT2) or a file");
    return Status::error(message);
  }
  Status write(const char*, std::size_t) override { return {}; }
  Status close() override { return {}; }
  void cancel(int) override {}

 private:
  std::string command_;
};

}  // namespace

std::unique_ptr<PrinterDestination> make_command_destination(
    const std::string& command, const StopRequest&) {
  return std::make_unique<NoPipeDestination>(command);
}

}  // namespace zep::os
