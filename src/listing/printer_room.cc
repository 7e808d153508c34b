/*
 * Written bytes are committed before more room is reserved, so out always restarts at the head of
 * a fresh reservation.
 */
#include "listing/printer_room.h"

namespace zep {

bool PrinterRoom::refill(std::size_t size) {
  commit();
  start_ = out = printer_.reserve(size);
  if (start_ == nullptr)
    return false;
  end_ = start_ + printer_.room();
  return true;
}

void PrinterRoom::commit() {
  if (start_ != nullptr)
    printer_.commit(static_cast<std::size_t>(out - start_));
  start_ = out = end_ = nullptr;
}

}  // namespace zep
