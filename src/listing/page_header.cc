#include "listing/page_header.h"

#include <cinttypes>
#include <cstdio>

namespace zep {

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
