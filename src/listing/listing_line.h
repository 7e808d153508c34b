#ifndef ZEP_LISTING_LISTING_LINE_H_
#define ZEP_LISTING_LISTING_LINE_H_

#include <cstdint>
#include <string_view>

#include "printer/printer_stream.h"

namespace zep {

// Writes one line piece, preceded with `line_numbers` by its number
// right-aligned in five columns (wider past 99999), a colon and two spaces.
// The piece's own line feed, if it has one, is the only line end.
void write_listing_line(PrinterStream& printer, bool line_numbers,
                        std::int64_t number, std::string_view piece);

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_LINE_H_
