#include "listing/page_header.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "util/utf8.h"

namespace zep {
namespace {

constexpr std::string_view kEllipsis = "...";

// Where the head stands after `text` from `x`, in 1/240 inch, as the
// printer moves it: a tab to the next stop short of the line's end (none:
// it stays); false when a character would pass the end and wrap.
bool advance(std::string_view text, int width, int* x) {
  for (char c : text) {
    if (c == '\t') {
      int stop = escp::kMargin + (*x - escp::kMargin) / escp::kTabStep *
                                     escp::kTabStep + escp::kTabStep;
      if (stop < escp::kLineEnd)
        *x = stop;
    } else if ((*x += width) > escp::kLineEnd) {
      return false;
    }
  }
  return true;
}

bool header_fits(std::size_t name_columns, int width) {
  const std::string name(name_columns, 'n');
  int first = escp::kMargin, later = escp::kMargin;
  return advance(name + "\t\t\t12/31/2026  23:59\t\t\tpage 1", width,
                 &first) &&
         advance(name + "\t\t\t\t\t\t\t\tpage 99999", width, &later);
}

}  // namespace

std::size_t fitted_header_name_columns(Pitch pitch) {
  std::size_t columns = 0;
  while (header_fits(columns + 1, character_width(pitch)))
    ++columns;
  return columns;
}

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
