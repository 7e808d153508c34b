#include "listing/listing_line.h"

namespace zep {
namespace {

// "%5d:  " by hand: this runs once per piece.
std::string_view format_line_number(std::int64_t number, char (&out)[32]) {
  char* end = out + sizeof out;
  char* p = end;
  *--p = ' ';
  *--p = ' ';
  *--p = ':';
  char* digits_end = p;
  std::uint64_t n = number < 0 ? 0 - static_cast<std::uint64_t>(number)
                               : static_cast<std::uint64_t>(number);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (number < 0)
    *--p = '-';
  while (digits_end - p < 5)
    *--p = ' ';
  return std::string_view(p, end - p);
}

}  // namespace

void write_listing_line(PrinterStream& printer, bool line_numbers,
                        std::int64_t number, std::string_view piece) {
  if (line_numbers) {
    char buffer[32];
    printer.write(format_line_number(number, buffer));
  }
  printer.write(piece);
}

}  // namespace zep
