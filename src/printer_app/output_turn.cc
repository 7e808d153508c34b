/*
 * Gives each printer one mutex, made on first use, which an OutputTurn holds for its lifetime.
 */
#include "printer_app/output_turn.h"

#include <map>

namespace zep {
namespace {

std::mutex& device_mutex(pappl_printer_t* printer) {
  static std::mutex guard;
  // A map's elements stay put when others are added, so the reference outlives the guard.
  static std::map<pappl_printer_t*, std::mutex> devices;
  std::lock_guard<std::mutex> lock(guard);
  return devices[printer];
}

}  // namespace

OutputTurn::OutputTurn(pappl_printer_t* printer)
    : lock_(device_mutex(printer)) {}

}  // namespace zep
