#ifndef ZEP_LISTING_PRINTER_ROOM_H_
#define ZEP_LISTING_PRINTER_ROOM_H_

#include <cstddef>

#include "printer/printer_stream.h"

namespace zep {

// The printer stream's buffer as a page writer fills it: taken in large
// rooms, one reserve for many pieces or rows, the writer's bytes copied
// straight in at `out`. [start, out) is written and not yet committed,
// [out, end()) is free.
class PrinterRoom {
 public:
  explicit PrinterRoom(PrinterStream& printer) : printer_(printer) {}

  // At least `size` bytes free after out, and as many more as the stream
  // has; false when the printer has failed, and nothing more goes anywhere.
  bool make_room(std::size_t size) {
    return static_cast<std::size_t>(end_ - out) >= size || refill(size);
  }
  // The bytes written so far go to the stream, and a new room is taken.
  bool refill(std::size_t size);
  // The bytes written so far go to the stream, before it is written to
  // directly.
  void commit();
  const char* end() const { return end_; }

  char* out = nullptr;

 private:
  PrinterStream& printer_;
  char* start_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace zep

#endif  // ZEP_LISTING_PRINTER_ROOM_H_
