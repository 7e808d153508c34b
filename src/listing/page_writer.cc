#include "listing/page_writer.h"

#include "listing/page_header.h"
#include "printer/escp.h"

namespace zep {

PageWriter::PageWriter(const ListingOptions& options, PrinterStream& printer,
                       Clock& clock, ScanPath scan)
    : options_(options),
      printer_(printer),
      clock_(clock),
      room_(printer),
      vector_(scan == ScanPath::vector),
      name_(page_header_name(options.header_name(), kHeaderNameColumns)),
      lines_per_page_(options.page_headers ? options.page_length - 2
                                           : options.page_length) {
  if (options_.page_headers)
    write_page_header(printer_, name_, page_, clock_);
}

// The printer failed: nothing more goes anywhere.
inline bool PageWriter::make_room(std::size_t size) {
  if (room_.make_room(size))
    return true;
  ended_ = true;
  return false;
}

// Room for a whole piece, its number and the copy's slack.
inline bool PageWriter::begin_piece() {
  if (!options_.line_numbers)
    return make_room(kMaxPiece + kCopySlack);
  if (!make_room(number_.copy_room() + kMaxPiece + kCopySlack))
    return false;
  room_.out = number_.copy_to(room_.out);
  return true;
}

inline void PageWriter::end_piece() {
  piece_ = 0;
  if (options_.line_numbers)
    number_.next();
  if (++lines_on_page_ >= lines_per_page_)
    break_page();
}

// After the piece that fills a page: the form feed and the next page's
// header, through the stream.
void PageWriter::break_page() {
  room_.commit();
  ++page_;
  send_form_feed(printer_);
  if (options_.page_headers)
    write_page_header(printer_, name_, page_, clock_);
  lines_on_page_ = 0;
}

void PageWriter::write(const char* data, std::size_t size) {
  if (ended_ || size == 0)
    return;
  // A piece left open by the last block goes on where it stopped.
  if (piece_ > 0 && !make_room(kMaxPiece - piece_ + kCopySlack))
    return;
  if (vector_)
    write_block<true>(data, data + size);
  else
    write_block<false>(data, data + size);
  room_.commit();
}

// The loop of the listing. Each turn copies the plain bytes up to the next
// special one, no further than the current piece has room for, and then
// acts on what stopped it: a CR is passed over (with the line feed after
// it, the common case, taken at once), a line feed ends the piece, a Ctrl-Z
// the text; a piece that is full ends where it is.
template <bool kVector>
void PageWriter::write_block(const char* p, const char* end) {
  while (p < end) {
    if (piece_ == 0) {
      // A piece begins with its first byte: a CR or a Ctrl-Z makes none.
      if (*p == '\r') {
        ++p;
        continue;
      }
      if (*p == '\x1a') {
        ended_ = true;
        return;
      }
      if (!begin_piece())
        return;
    }
    const std::size_t room = kMaxPiece - piece_;
    const char* stop =
        static_cast<std::size_t>(end - p) > room ? p + room : end;
    const char* found = kVector ? copy_plain_vector(p, stop, end, room_.out)
                                : copy_plain_scalar(p, stop, room_.out);
    room_.out += found - p;
    piece_ += static_cast<std::size_t>(found - p);
    p = found;
    if (found == stop) {
      if (piece_ == kMaxPiece)
        end_piece();
      continue;
    }
    const char c = *p++;
    if (c == '\r') {
      if (p == end || *p != '\n')
        continue;
      ++p;
    } else if (c != '\n') {
      ended_ = true;  // Ctrl-Z
      return;
    }
    // Room for the line feed: it was found inside the piece's room.
    *room_.out++ = '\n';
    ++piece_;
    end_piece();
  }
}

void PageWriter::finish() {
  if (piece_ > 0 && printer_.ok())
    end_piece();
  piece_ = 0;
  room_.commit();
}

}  // namespace zep
