#ifndef ZEP_PLATFORM_NO_COMMAND_DESTINATION_H_
#define ZEP_PLATFORM_NO_COMMAND_DESTINATION_H_

#include "platform/printer_destination.h"

namespace zep {

// ZEP_PRINTER="|" names no command: a shell given nothing to run would take
// the listing and succeed, or not, by a race.
class NoCommandDestination : public CancelledOnInterrupt {
 public:
  Status open() override {
    return Status::error("|: ZEP_PRINTER names no command after the '|'");
  }
  Status write(const char*, std::size_t) override { return {}; }
  Status close() override { return {}; }
  void cancel(int) override {}

  static bool names_no_command(const std::string& command) {
    return command.find_first_not_of(" \t\n") == std::string::npos;
  }
};

}  // namespace zep

#endif  // ZEP_PLATFORM_NO_COMMAND_DESTINATION_H_
