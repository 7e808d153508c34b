#ifndef ZEP_LISTING_LISTING_LINE_H_
#define ZEP_LISTING_LISTING_LINE_H_

#include <cstdint>
#include <string_view>

#include "printer/printer_stream.h"

namespace zep {

// A line number as it is printed: right-aligned in five columns (wider past
// 99999), a colon and two spaces. It is kept as text and counted up in
// place, which costs a few instructions a piece where formatting it afresh
// costs a hundred.
class LineNumberText {
 public:
  explicit LineNumberText(std::int64_t first = 1);
  std::string_view text() const {
    return std::string_view(buffer_ + begin_, sizeof buffer_ - begin_);
  }
  void next();

 private:
  static constexpr std::size_t kSuffix = 3;  // ":  "
  static constexpr std::size_t kWidth = 5;
  char buffer_[32];
  std::size_t begin_ = 0;         // where the text starts
  std::size_t first_digit_ = 0;   // where the digits start
};

// Writes one line piece, preceded by `number` when there is one. The
// piece's own line feed, if it has one, is the only line end.
void write_listing_line(PrinterStream& printer, const LineNumberText* number,
                        std::string_view piece);

}  // namespace zep

#endif  // ZEP_LISTING_LISTING_LINE_H_
