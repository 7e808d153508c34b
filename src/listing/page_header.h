#ifndef ZEP_LISTING_PAGE_HEADER_H_
#define ZEP_LISTING_PAGE_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "printer/printer_stream.h"

namespace zep {

// The name as the header shows it. The first page's header line must fit
// the print line, 90 elite columns (the 8-inch line less the margin of
// 5 pica columns), with tab stops every 0.8 inch from the margin: after the
// name, three tabs, the longest date and time ("12/31/2026  23:59"), three
// tabs and "page 1". A name of more than 19 columns pushes "page 1" past
// the margin, the printer wraps it onto the next line, and every page after
// it runs over its perforation. A longer name keeps its end, which tells
// files apart best, behind "...", the same on every page of the file; a
// name that fits is shown as it is. The command's names take at most
// kHeaderNameColumns.
inline constexpr std::size_t kHeaderNameColumns = 19;
std::string page_header_name(std::string_view file_name, std::size_t columns);

// The two header lines of a page: the file name, then for page 1 the date
// and time read from `clock` and for later pages the number alone, then a
// blank line.
void write_page_header(PrinterStream& printer, std::string_view file_name,
                       std::int64_t page, Clock& clock);

}  // namespace zep

#endif  // ZEP_LISTING_PAGE_HEADER_H_
