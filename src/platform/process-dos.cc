#include <cstdlib>
#include <string>

#include "platform/os.h"
#include "platform/platform-dos.h"

namespace zep::os {

// The command tail in the PSP, as DOS passes it: its length at 80h, the
// text from 81h up to the CR.
RawArguments raw_arguments(int, char**) {
  const std::uint16_t psp = dos::psp_segment();
  const std::uint8_t length = dos::peek(psp, 0x80);
  std::string line;
  for (std::uint16_t i = 0; i < length && i < 127; ++i) {
    char c = static_cast<char>(dos::peek(psp, 0x81 + i));
    if (c == '\r')
      break;
    line += c;
  }
  return RawArguments{{}, line};
}

// Ctrl-C and Ctrl-Break reach us through int 23h (start-dos.S), seen after
// each DOS call.
void prepare_process(StopRequest& stop) { dos::set_stop_target(stop); }

unsigned user_id() { return 0; }

void end_by_signal(int signal) {
  // The status a POSIX shell reports for a process a signal ended.
  std::exit(128 + signal);
}

}  // namespace zep::os
