#ifndef ZEP_PRINTER_APP_OUTPUT_TURN_H_
#define ZEP_PRINTER_APP_OUTPUT_TURN_H_

#include <pappl/pappl.h>

#include <mutex>

namespace zep {

// A job's turn at a printer's device, from its first byte to its reset.
// PAPPL lets two streamed (raster) jobs that arrive together print at
// once, and lets one start while another job prints in the moment after
// it began; each would get the other's bytes in between. A job waits here
// for the one before to end.
class OutputTurn {
 public:
  explicit OutputTurn(pappl_printer_t* printer);

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_OUTPUT_TURN_H_
