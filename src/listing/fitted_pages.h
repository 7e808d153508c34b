#ifndef ZEP_LISTING_FITTED_PAGES_H_
#define ZEP_LISTING_FITTED_PAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "listing/fitted_header.h"
#include "listing/listing_options.h"
#include "platform/clock.h"
#include "printer/form_feeds.h"
#include "printer/printer_stream.h"

namespace zep {

// The pages of text laid out in rows already (FittedPageWriter's rows
// alone): every LF ends a row, each form feed is where one was in the
// text, and a Ctrl-Z ends it. The bytes and pages are FittedPageWriter's
// own for the text itself: the page breaks (a form feed and the next
// page's header) where a page is full or a form feed ended it, each
// waiting for what comes after it. Between breaks the rows are copied as
// they are, so that paging costs little more than the copy.
class FittedPages {
 public:
  // Writes the first page's header, when there are headers. With `feeds`,
  // as FittedPageWriter's.
  FittedPages(const ListingOptions& options, PrinterStream& printer,
              Clock& clock, FormFeeds* feeds = nullptr);

  void write(const char* data, std::size_t size);
  bool ended() const { return ended_ || !printer_.ok(); }
  void finish() {}
  // The page being written, from 1.
  std::int64_t page() const { return page_; }
  // How far the paper is below the page's top, in lines.
  std::int64_t fed_lines() const {
    return options_.top_lines + rows_ + (options_.page_headers ? 2 : 0);
  }

 private:
  void form_feed();
  void break_page();
  void start_page();

  const ListingOptions& options_;
  PrinterStream& printer_;
  Clock& clock_;
  const FittedHeader header_;
  const std::int64_t rows_per_page_;
  FormFeeds* const feeds_;
  std::int64_t rows_ = 0;  // on the page
  std::int64_t page_ = 1;
  bool in_row_ = false;     // a row has begun and not ended
  bool break_due_ = false;  // the page is full, or a form feed ended it
  bool ended_ = false;      // a Ctrl-Z ended the text
};

}  // namespace zep

#endif  // ZEP_LISTING_FITTED_PAGES_H_
