#ifndef ZEP_LISTING_FITTED_PAGE_WRITER_H_
#define ZEP_LISTING_FITTED_PAGE_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "listing/fitted_header.h"
#include "listing/line_number.h"
#include "listing/listing_options.h"
#include "listing/printer_room.h"
#include "platform/clock.h"
#include "printer/form_feeds.h"
#include "printer/printer_stream.h"

namespace zep {

// The pages of a listing fitted to the paper, for the driver routes: as
// PageWriter reads DOS text (every CR dropped, a Ctrl-Z ends it), but a
// line is laid out in rows as wide as the print line at the pitch, and
// each row counts for the page. A line longer than a row goes on in the
// next rows (wrap: with numbers, they start under the text column) or
// loses the rest (truncate). A tab moves to the next multiple of 8 text
// columns, in spaces. A form feed ends the page; the break, a form feed
// and the next page's header, waits for the next line, so that neither a
// form feed at the end of the text nor a page that ends with it leaves a
// blank page. Bytes below 0x20 and DEL take no column and pass as they
// are.
//
// Unpaged rows (for FittedPages to page later): the rows as above, every
// form feed and Ctrl-Z left in them as it is, and no page ever breaks.
class FittedPageWriter {
 public:
  enum class Layout { pages, unpaged_rows };

  // Writes the first page's header, when there are headers. With `feeds`,
  // a page ends with its feeds to the next form's top instead of a form
  // feed, and every row ends with its line feed.
  FittedPageWriter(const ListingOptions& options, PrinterStream& printer,
                   Clock& clock, Layout layout = Layout::pages,
                   FormFeeds* feeds = nullptr);

  void write(const char* data, std::size_t size);
  bool ended() const { return ended_ || !printer_.ok(); }
  void finish();
  // The page being written, from 1: every one before it has had its form
  // feed.
  std::int64_t page() const { return page_; }
  // How far the paper is below the page's top, in lines.
  std::int64_t fed_lines() const;

 private:
  const char* fit_rows(const char* p, const char* end);
  void byte(char c);
  void start_line();
  void end_line();
  void print(char c);
  void next_row();
  void count_row();
  void break_page();
  void start_page();
  bool make_room(std::size_t size);
  void put(char c) {
    if (make_room(1))
      *room_.out++ = c;
  }

  const ListingOptions& options_;
  PrinterStream& printer_;
  Clock& clock_;
  PrinterRoom room_;
  const FittedHeader header_;
  const std::int64_t lines_per_page_;
  const int columns_;  // of a row, the number's included
  const bool fits_rows_;  // fit_rows() may take the text
  const bool unpaged_rows_;
  FormFeeds* const feeds_;
  LineNumberText number_;
  std::int64_t lines_on_page_ = 0;
  std::int64_t page_ = 1;
  std::size_t indent_ = 0;   // the number's width, or 0
  int column_ = 0;           // text columns of the row so far
  bool in_line_ = false;     // a line has begun and not ended
  bool dropping_ = false;    // truncate: the rest of the line goes
  bool break_due_ = false;   // the page is full, or a form feed ended it
  bool ended_ = false;       // a Ctrl-Z ended the text
  bool last_row_unfed_ = false;  // finish() ended a line without its LF
};

}  // namespace zep

#endif  // ZEP_LISTING_FITTED_PAGE_WRITER_H_
