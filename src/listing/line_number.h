#ifndef ZEP_LISTING_LINE_NUMBER_H_
#define ZEP_LISTING_LINE_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zep {

// A line number as it is printed: right-aligned in five columns (wider past
// 99999), a colon and two spaces. It is kept as text and counted up in
// place, which costs a few instructions a piece where formatting it afresh
// costs a hundred.
class LineNumberText {
 public:
  explicit LineNumberText(std::int64_t first = 1);
  std::string_view text() const {
    return std::string_view(buffer_ + begin_, kEnd - begin_);
  }
  // kCopy bytes from the text's start may always be read: numbers of up
  // to 13 digits are copied in one store of that fixed size, a few
  // instructions where a copy of the text's own size is a library call.
  static constexpr std::size_t kCopy = 16;
  // Room for copy_to(): the text's size, and never less than kCopy.
  std::size_t copy_room() const {
    return text().size() > kCopy ? text().size() : kCopy;
  }
  // Copies the text to `out`, which has copy_room() bytes, and returns
  // where the text ends there: the bytes past it are written over or never
  // committed.
  char* copy_to(char* out) const {
    const std::string_view number = text();
    if (number.size() <= kCopy)
      std::memcpy(out, number.data(), kCopy);  // a move, not a call
    else
      std::memcpy(out, number.data(), number.size());
    return out + number.size();
  }
  // The next number: a few instructions a piece, so kept here to inline.
  void next() {
    std::size_t p = kEnd - kSuffix;
    while (p > first_digit_) {
      char& digit = buffer_[--p];
      if (digit != '9') {
        ++digit;
        return;
      }
      digit = '0';
    }
    widen();
  }

 private:
  void widen();
  static constexpr std::size_t kSuffix = 3;  // ":  "
  static constexpr std::size_t kWidth = 5;
  static constexpr std::size_t kEnd = 32;  // where the text ends
  char buffer_[kEnd + kCopy] = {};
  std::size_t begin_ = 0;         // where the text starts
  std::size_t first_digit_ = 0;   // where the digits start
};

}  // namespace zep

#endif  // ZEP_LISTING_LINE_NUMBER_H_
