#include "listing/fitted_page_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "listing/page_header.h"
#include "listing/special_bytes.h"
#include "printer/escp.h"

namespace zep {

FittedPageWriter::FittedPageWriter(const ListingOptions& options,
                                   PrinterStream& printer, Clock& clock)
    : options_(options),
      printer_(printer),
      clock_(clock),
      name_(page_header_name(options.header_name(),
                             fitted_header_name_columns(options.pitch))),
      lines_per_page_(options.page_headers ? options.page_length - 2
                                           : options.page_length),
      columns_(line_columns(options.pitch)) {
  if (options_.page_headers)
    write_page_header(printer_, name_, page_, clock_);
}

// At least `size` bytes of the printer's buffer after out_, and as many
// more as it has: one reserve for many rows.
inline bool FittedPageWriter::make_room(std::size_t size) {
  return static_cast<std::size_t>(end_ - out_) >= size || refill(size);
}

bool FittedPageWriter::refill(std::size_t size) {
  commit();
  start_ = out_ = printer_.reserve(size);
  if (start_ == nullptr)
    return false;  // the printer failed: ended() says so
  end_ = start_ + printer_.room();
  return true;
}

void FittedPageWriter::commit() {
  if (start_ != nullptr)
    printer_.commit(static_cast<std::size_t>(out_ - start_));
  start_ = out_ = end_ = nullptr;
}

inline void FittedPageWriter::count_row() {
  if (++lines_on_page_ >= lines_per_page_)
    break_due_ = true;
}

inline void FittedPageWriter::next_row() {
  put('\n');
  count_row();
  if (break_due_)
    break_page();
  if (indent_ > 0 && make_room(indent_)) {
    std::memset(out_, ' ', indent_);
    out_ += indent_;
  }
  column_ = 0;
}

inline void FittedPageWriter::start_line() {
  if (break_due_)
    break_page();
  if (options_.line_numbers) {
    if (make_room(number_.copy_room()))
      out_ = number_.copy_to(out_);
    indent_ = number_.text().size();
  }
  in_line_ = true;
  dropping_ = false;
  column_ = 0;
}

inline void FittedPageWriter::end_line() {
  in_line_ = false;
  if (options_.line_numbers)
    number_.next();
  count_row();
}

// Plain bytes are copied in runs, as far as the row has room (or, when the
// rest of the line is dropped, passed over); what a run meets is taken at
// once when it is common: the start of a line, a full row, a CR LF. The
// rest of the control codes go one at a time.
void FittedPageWriter::write(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  const bool wrap = options_.overflow != Overflow::truncate;
  while (p < end && !ended()) {
    if (!in_line_ && !control_byte(*p))
      start_line();
    if (in_line_ && dropping_) {
      p = find_control_vector(p, end);
    } else if (in_line_) {
      const std::ptrdiff_t left =
          columns_ - static_cast<std::ptrdiff_t>(indent_) - column_;
      const std::size_t room =
          static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, left));
      const char* stop =
          static_cast<std::size_t>(end - p) > room ? p + room : end;
      if (!make_room(room + kCopySlack))
        break;
      const char* run = copy_text_vector(p, stop, end, out_);
      out_ += run - p;
      column_ += static_cast<int>(run - p);
      p = run;
      // The row is full and the line goes on.
      if (run == stop && stop < end && !control_byte(*run) &&
          columns_ > static_cast<int>(indent_)) {
        if (wrap)
          next_row();
        else
          dropping_ = true;
        continue;
      }
    }
    if (p == end)
      break;
    char c = *p++;
    if (c == '\r') {
      if (p == end || *p != '\n')
        continue;
      c = *p++;
    }
    if (c == '\n') {
      if (!in_line_)
        start_line();
      put('\n');
      end_line();
    } else {
      byte(c);
    }
  }
  commit();
}

// A control code but CR and LF, or a byte that starts a line or fills a
// row.
void FittedPageWriter::byte(char c) {
  switch (c) {
    case '\x1a':
      ended_ = true;
      return;
    case '\f':
      if (in_line_)
        end_line();
      if (lines_on_page_ > 0)
        break_due_ = true;
      return;
    case '\t': {
      if (!in_line_)
        start_line();
      const int spaces = 8 - column_ % 8;
      // Within the row, the spaces at once.
      if (!dropping_ && column_ + static_cast<int>(indent_) + spaces <= columns_ &&
          make_room(static_cast<std::size_t>(spaces))) {
        std::memset(out_, ' ', static_cast<std::size_t>(spaces));
        out_ += spaces;
        column_ += spaces;
        return;
      }
      for (int n = spaces; n > 0; --n)
        print(' ');
      return;
    }
    default:
      if (!in_line_)
        start_line();
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F)
        put(c);  // no column on the printer
      else
        print(c);
  }
}

// A character that takes a column: when the row is full, the line goes
// on in the next row, or the rest of it is dropped.
void FittedPageWriter::print(char c) {
  if (dropping_)
    return;
  if (column_ + static_cast<int>(indent_) >= columns_) {
    if (options_.overflow == Overflow::truncate) {
      dropping_ = true;
      return;
    }
    next_row();
  }
  put(c);
  ++column_;
}

// The form feed and the next page's header go through the stream.
void FittedPageWriter::break_page() {
  commit();
  break_due_ = false;
  ++page_;
  send_form_feed(printer_);
  if (options_.page_headers)
    write_page_header(printer_, name_, page_, clock_);
  lines_on_page_ = 0;
}

void FittedPageWriter::finish() {
  if (in_line_ && printer_.ok())
    end_line();
  commit();
}

}  // namespace zep
