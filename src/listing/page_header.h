#ifndef ZEP_LISTING_PAGE_HEADER_H_
#define ZEP_LISTING_PAGE_HEADER_H_

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "printer/printer_stream.h"

namespace zep {

// The two header lines of a page: the file name, then for page 1 the date
// and time read from `clock` and for later pages the number alone, then a
// blank line.
void write_page_header(PrinterStream& printer, std::string_view file_name,
                       std::int64_t page, Clock& clock);

}  // namespace zep

#endif  // ZEP_LISTING_PAGE_HEADER_H_
