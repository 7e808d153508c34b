#ifndef ZEP_LISTING_LISTING_CONTEXT_H_
#define ZEP_LISTING_LISTING_CONTEXT_H_

#include "platform/clock.h"
#include "platform/console.h"
#include "printer/printer_stream.h"

namespace zep {

// What a listing writes to and reads the time from.
struct ListingContext {
  PrinterStream& printer;
  Console& console;
  Clock& clock;
};

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_CONTEXT_H_
