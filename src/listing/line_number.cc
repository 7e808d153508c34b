#include "listing/line_number.h"

#include <algorithm>
#include <cstring>

namespace zep {

LineNumberText::LineNumberText(std::int64_t first) {
  std::size_t end = kEnd - kSuffix;
  std::memcpy(buffer_ + end, ":  ", kSuffix);
  std::uint64_t n = first < 1 ? 0 : static_cast<std::uint64_t>(first);
  std::size_t p = end;
  do {
    buffer_[--p] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  first_digit_ = p;
  begin_ = std::min(p, end - kWidth);
  std::memset(buffer_ + begin_, ' ', first_digit_ - begin_);
}

// Every digit was a 9: one more digit, into the padding or wider.
void LineNumberText::widen() {
  buffer_[--first_digit_] = '1';
  begin_ = std::min(begin_, first_digit_);
}

}  // namespace zep
