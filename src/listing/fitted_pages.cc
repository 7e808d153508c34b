#include "listing/fitted_pages.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "listing/fitted_header.h"
#include "printer/escp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zep {
namespace {

bool marks_page(char c) { return c == '\f' || c == '\x1a'; }

#if defined(__SSE2__)
// The bytes among 64 at `p` equal to `c`, a bit each.
std::uint64_t bytes_equal(const char* p, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
            << (16 * i);
  }
  return bits;
}

// Without the instruction, std::popcount is a call.
int ones(std::uint64_t bits) {
#if defined(__POPCNT__)
  return std::popcount(bits);
#else
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
#endif
}
#endif

// In [p, end): just past the `rows`-th LF, or at the first form feed or
// Ctrl-Z, whichever comes first, or end; *ended the rows ended before it.
// 64 bytes at a time, the LFs counted by their bits.
const char* find_page_stop(const char* p, const char* end, std::int64_t rows,
                           std::int64_t* ended) {
  std::int64_t seen = 0;
#if defined(__SSE2__)
  while (end - p >= 64) {
    std::uint64_t lines = bytes_equal(p, '\n');
    const std::uint64_t marks = bytes_equal(p, '\f') | bytes_equal(p, '\x1a');
    if (marks != 0)
      lines &= (marks & (~marks + 1)) - 1;  // those before the first mark
    const int here = ones(lines);
    if (seen + here >= rows) {
      for (std::int64_t skip = rows - seen - 1; skip > 0; --skip)
        lines &= lines - 1;
      *ended = rows;
      return p + std::countr_zero(lines) + 1;
    }
    seen += here;
    if (marks != 0) {
      *ended = seen;
      return p + std::countr_zero(marks);
    }
    p += 64;
  }
#endif
  for (; p < end; ++p) {
    if (marks_page(*p))
      break;
    if (*p == '\n' && ++seen == rows) {
      ++p;
      break;
    }
  }
  *ended = seen;
  return p;
}

}  // namespace

FittedPages::FittedPages(const ListingOptions& options, PrinterStream& printer,
                         Clock& clock, FormFeeds* feeds)
    : options_(options),
      printer_(printer),
      clock_(clock),
      header_(options.header_name(), options.pitch),
      rows_per_page_(std::max(
          options.page_headers ? options.page_length - 2 : options.page_length,
          1)),
      feeds_(feeds) {
  start_page();
}

// The blank lines above the perforation's skip, then the header.
void FittedPages::start_page() {
  for (int i = 0; i < options_.top_lines; ++i)
    printer_.write("\n");
  if (options_.page_headers)
    header_.write(printer_, page_, clock_);
}

void FittedPages::write(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end && !ended()) {
    if (*p == '\x1a') {
      ended_ = true;
      return;
    }
    if (*p == '\f') {
      form_feed();
      ++p;
      continue;
    }
    // Something to print: the page it goes on first.
    if (break_due_)
      break_page();
    std::int64_t rows = 0;
    const char* stop = find_page_stop(p, end, rows_per_page_ - rows_, &rows);
    printer_.write(std::string_view(p, static_cast<std::size_t>(stop - p)));
    rows_ += rows;
    in_row_ = stop[-1] != '\n';
    if (rows_ >= rows_per_page_)
      break_due_ = true;
    p = stop;
  }
}

// The row it ends counts; the page ends, unless nothing is on it.
void FittedPages::form_feed() {
  if (in_row_) {
    in_row_ = false;
    ++rows_;
    if (feeds_)
      printer_.write("\n");
  }
  if (rows_ > 0)
    break_due_ = true;
}

void FittedPages::break_page() {
  break_due_ = false;
  ++page_;
  if (feeds_)
    printer_.write(feeds_->end_form(fed_lines() * feeds_->units().line()));
  else
    send_form_feed(printer_);
  start_page();
  rows_ = 0;
}

}  // namespace zep
