/*
 * Builds a line number as text at the end of a fixed buffer, counts it up there, and copies it
 * with its piece into the printer's buffer.
 */
#include "listing/listing_line.h"

#include <algorithm>
#include <cstring>

namespace zep {

LineNumberText::LineNumberText(std::int64_t first) {
  std::size_t end = sizeof buffer_ - kSuffix;
  std::memcpy(buffer_ + end, ":  ", kSuffix);
  // A start below 1 prints as 0.
  std::uint64_t n = first < 1 ? 0 : static_cast<std::uint64_t>(first);
  std::size_t p = end;
  do {
    buffer_[--p] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  first_digit_ = p;
  // For 7 the digit lands at index 28 and the text begins at 24: four spaces, then the 7.
  begin_ = std::min(p, end - kWidth);
  std::memset(buffer_ + begin_, ' ', first_digit_ - begin_);
}

void LineNumberText::next() {
  std::size_t p = sizeof buffer_ - kSuffix;
  while (p > first_digit_) {
    char& digit = buffer_[--p];
    if (digit != '9') {
      ++digit;
      return;
    }
    digit = '0';
  }
  // Every digit was a 9: one more digit, into the padding or wider.
  buffer_[--first_digit_] = '1';
  // From 99 the new digit takes a padding space and the start stays; from 99999 the start moves
  // one to the left.
  begin_ = std::min(begin_, first_digit_);
}

void write_listing_line(PrinterStream& printer, const LineNumberText* number,
                        std::string_view piece) {
  if (number == nullptr) {
    printer.write(piece);
    return;
  }
  std::string_view prefix = number->text();
  // One room for both: a single bounds check per piece.
  char* out = printer.reserve(prefix.size() + piece.size());
  if (out == nullptr)
    return;
  std::memcpy(out, prefix.data(), prefix.size());
  std::memcpy(out + prefix.size(), piece.data(), piece.size());
  printer.commit(prefix.size() + piece.size());
}

}  // namespace zep
