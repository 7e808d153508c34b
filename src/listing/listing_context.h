#ifndef ZEP_LISTING_LISTING_CONTEXT_H_
#define ZEP_LISTING_LISTING_CONTEXT_H_

#include "platform/platform.h"
#include "printer/printer_stream.h"
#include "util/stop_request.h"

namespace zep {

// What a listing writes to, reads from, and stops for.
struct ListingContext {
  PrinterStream& printer;
  Platform& platform;
  const StopRequest& stop;
};

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_CONTEXT_H_
