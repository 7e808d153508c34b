#include "listing/listing_line.h"

#include <cstring>

namespace zep {
namespace {

// "%5d:  " by hand, two digits at a time: this runs once per piece.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

std::string_view format_line_number(std::int64_t number, char (&out)[32]) {
  char* end = out + sizeof out;
  char* p = end;
  *--p = ' ';
  *--p = ' ';
  *--p = ':';
  char* digits_end = p;
  std::uint64_t n = number < 0 ? 0 - static_cast<std::uint64_t>(number)
                               : static_cast<std::uint64_t>(number);
  while (n >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * n, 2);
  } else {
    *--p = static_cast<char>('0' + n);
  }
  if (number < 0)
    *--p = '-';
  while (digits_end - p < 5)
    *--p = ' ';
  return std::string_view(p, end - p);
}

}  // namespace

void write_listing_line(PrinterStream& printer, bool line_numbers,
                        std::int64_t number, std::string_view piece) {
  if (!line_numbers) {
    printer.write(piece);
    return;
  }
  char buffer[32];
  std::string_view prefix = format_line_number(number, buffer);
  // One room for both: a single bounds check per piece.
  char* out = printer.reserve(prefix.size() + piece.size());
  if (out == nullptr)
    return;
  std::memcpy(out, prefix.data(), prefix.size());
  std::memcpy(out + prefix.size(), piece.data(), piece.size());
  printer.commit(prefix.size() + piece.size());
}

}  // namespace zep
