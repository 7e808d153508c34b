#include "listing/page_header.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "util/utf8.h"

namespace zep {
namespace {

constexpr std::string_view kEllipsis = "...";

}  // namespace

std::string page_header_name(std::string_view file_name, std::size_t columns) {
  if (file_name.size() <= columns)
    return std::string(file_name);
  // Each byte takes one column on the printer; the cut does not split a
  // UTF-8 character, so that the name still reads on a UTF-8 console.
  std::size_t start = file_name.size() - (columns - kEllipsis.size());
  while (start < file_name.size() && utf8::is_continuation(file_name[start]))
    ++start;
  return std::string(kEllipsis) + std::string(file_name.substr(start));
}

void write_page_header(PrinterStream& printer, std::string_view file_name,
                       std::int64_t page, Clock& clock) {
  printer.write(file_name);
  printer.write("\t\t\t");
  char text[96];
  int size;
  if (page == 1) {
    LocalDateTime now = clock.now();
    size = std::snprintf(text, sizeof text, "%d/%d/%d  %2d:%02d\t\t\tpage 1\n\n",
                         now.month, now.day, now.year, now.hour, now.minute);
  } else {
    size = std::snprintf(text, sizeof text, "\t\t\t\t\tpage %" PRId64 "\n\n",
                         page);
  }
  printer.write(std::string_view(text, static_cast<std::size_t>(size)));
}

}  // namespace zep
