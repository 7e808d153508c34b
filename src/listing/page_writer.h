#ifndef ZEP_LISTING_PAGE_WRITER_H_
#define ZEP_LISTING_PAGE_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "listing/line_number.h"
#include "listing/listing_options.h"
#include "listing/printer_room.h"
#include "listing/special_bytes.h"
#include "platform/clock.h"
#include "printer/printer_stream.h"

namespace zep {

// Turns a file's bytes, read as DOS text, into the pages of its listing on
// the printer, in one pass over each block as it is read. Every CR is
// dropped, wherever it stands; a Ctrl-Z ends the text. The text goes out in
// pieces: up to and including the next line feed, but at most kMaxPiece
// bytes, so a longer line comes in pieces and only its last carries the
// line feed. Each piece counts as a line of the page and, with numbers,
// gets its own. A page break (form feed, and the next page's header) comes
// right after the piece that fills the page. All other bytes, NUL
// included, pass unchanged, straight into the printer's buffer.
class PageWriter {
 public:
  static constexpr std::size_t kMaxPiece = 124;

  // Writes the first page's header, when there are headers.
  PageWriter(const ListingOptions& options, PrinterStream& printer,
             Clock& clock, ScanPath scan = ScanPath::vector);

  // The next block of the file, in any size; a piece may run from one
  // block into the next. Nothing more is taken once ended().
  void write(const char* data, std::size_t size);
  // Nothing more is wanted, the rest of the file is not to be read: a
  // Ctrl-Z ended the text, or the printer failed.
  bool ended() const { return ended_; }
  // The end of the file: a last piece without a line feed counts too.
  void finish();
  // The page being written, from 1: every one before it has had its form
  // feed.
  std::int64_t page() const { return page_; }

 private:
  template <bool kVector>
  void write_block(const char* p, const char* end);
  bool make_room(std::size_t size);
  bool begin_piece();
  void end_piece();
  void break_page();

  const ListingOptions& options_;
  PrinterStream& printer_;
  Clock& clock_;
  PrinterRoom room_;
  const bool vector_;
  const std::string name_;  // as the page header shows it
  const std::int64_t lines_per_page_;
  LineNumberText number_;
  std::int64_t lines_on_page_ = 0;
  std::int64_t page_ = 1;
  std::size_t piece_ = 0;   // bytes of the current piece so far
  bool ended_ = false;
};

}  // namespace zep

#endif  // ZEP_LISTING_PAGE_WRITER_H_
