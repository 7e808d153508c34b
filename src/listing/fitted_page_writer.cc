#include "listing/fitted_page_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

#include "listing/fitted_header.h"
#include "listing/special_bytes.h"
#include "printer/escp.h"

namespace zep {
namespace {

#if defined(__SSE2__)
constexpr bool kFitsRows = true;
#else
constexpr bool kFitsRows = false;
#endif

// A turn of fit_rows() reads 64 bytes and the one after them (the LF of a
// CR LF), and writes 64 bytes and then at most a tab's 8 spaces.
[[maybe_unused]] constexpr std::ptrdiff_t kFitRead = 65;
[[maybe_unused]] constexpr std::ptrdiff_t kFitWrite = 72;

// Whether a byte begins a line when none has begun: all but a CR (which
// may be dropped), a form feed and a Ctrl-Z.
[[maybe_unused]] inline bool starts_line(char c) {
  return c != '\r' && c != '\f' && c != '\x1a';
}

}  // namespace

FittedPageWriter::FittedPageWriter(const ListingOptions& options,
                                   PrinterStream& printer, Clock& clock,
                                   Layout layout, FormFeeds* feeds)
    : options_(options),
      printer_(printer),
      clock_(clock),
      room_(printer),
      header_(options.header_name(), options.pitch),
      lines_per_page_(layout == Layout::unpaged_rows
                          ? std::numeric_limits<std::int64_t>::max()
                      : options.page_headers ? options.page_length - 2
                                             : options.page_length),
      columns_(line_columns(options.pitch)),
      fits_rows_(kFitsRows && options.overflow != Overflow::truncate &&
                 !options.line_numbers),
      unpaged_rows_(layout == Layout::unpaged_rows),
      feeds_(layout == Layout::unpaged_rows ? nullptr : feeds) {
  if (!unpaged_rows_)
    start_page();
}

// The blank lines above the perforation's skip, then the header.
void FittedPageWriter::start_page() {
  for (int i = 0; i < options_.top_lines; ++i)
    printer_.write("\n");
  if (options_.page_headers)
    header_.write(printer_, page_, clock_);
}

// False when the printer failed: ended() says so.
inline bool FittedPageWriter::make_room(std::size_t size) {
  return room_.make_room(size);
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
    std::memset(room_.out, ' ', indent_);
    room_.out += indent_;
  }
  column_ = 0;
}

inline void FittedPageWriter::start_line() {
  if (break_due_)
    break_page();
  if (options_.line_numbers) {
    if (make_room(number_.copy_room()))
      room_.out = number_.copy_to(room_.out);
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
    if (fits_rows_ && !dropping_ && !break_due_)
      p = fit_rows(p, end);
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
      const char* run = copy_text_vector(p, stop, end, room_.out);
      room_.out += run - p;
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
  room_.commit();
}

// Most text is rows that end in a CR LF (or an LF) or in the row's last
// column, with now and then a tab or a code that takes no column. For
// wrapped lines without numbers those are laid out here, with the state
// in registers: a turn copies 64 bytes, finds the first that stops the row
// among them, and takes it, and so a form feed that text follows when
// there are no headers. Anything else (another form feed, a Ctrl-Z, the
// page's last row, a tab past the row's end, the block's last bytes) is
// left at the pointer returned, for write() to take one step before
// coming back.
const char* FittedPageWriter::fit_rows(const char* p,
                                       [[maybe_unused]] const char* end) {
#if defined(__SSE2__)
  char* out = room_.out;
  bool in_line = in_line_;
  int column = in_line ? column_ : 0;
  std::int64_t rows = lines_on_page_;
  const std::int64_t last_row = lines_per_page_ - 1;
  while (end - p >= kFitRead) {
    if (room_.end() - out < kFitWrite) {
      room_.out = out;
      if (!room_.refill(kFitWrite))
        break;
      out = room_.out;
    }
    const int room = columns_ - column;
    std::uint64_t stops = copy_64_controls(p, out);
    if (room < 64)
      stops |= std::uint64_t{1} << room;
    if (stops == 0) {
      p += 64;
      out += 64;
      column += 64;
      in_line = true;
      continue;
    }
    const int n = __builtin_ctzll(stops);
    p += n;
    out += n;
    column += n;
    in_line = in_line || n > 0;
    const char c = *p;
    const bool wraps = n == room && !control_byte(c);
    if (wraps || c == '\n' || (c == '\r' && p[1] == '\n')) {
      if (rows >= last_row)
        break;  // the page ends: write() breaks it
      *out++ = '\n';
      ++rows;
      column = 0;
      if (!wraps) {
        p += c == '\r' ? 2 : 1;
        in_line = false;
      }
    } else if (c == '\t' && 8 - column % 8 <= columns_ - column) {
      // Within the row: its spaces in one store of 8.
      std::memset(out, ' ', 8);
      out += 8 - column % 8;
      column += 8 - column % 8;
      ++p;
      in_line = true;
    } else if (c == '\r') {
      ++p;  // a CR alone is dropped
    } else if (c == '\f' && unpaged_rows_) {
      *out++ = c;  // the line ends; its page is for later
      ++p;
      in_line = false;
      column = 0;
    } else if (c == '\f' && !options_.page_headers && !feeds_ &&
               options_.top_lines == 0 && starts_line(p[1])) {
      // A form feed that text follows: the line ends, and the page breaks
      // before the text, unless nothing is on it yet.
      rows += in_line ? 1 : 0;
      if (rows > 0) {
        *out++ = escp::kFormFeed;
        ++page_;
        rows = 0;
      }
      ++p;
      in_line = false;
      column = 0;
    } else if (c != '\f' && c != '\x1a' && c != '\t') {
      ++p;  // copied already, and takes no column
      ++out;
      in_line = true;
    } else {
      break;
    }
  }
  room_.out = out;
  in_line_ = in_line;
  column_ = column;
  lines_on_page_ = rows;
#endif
  return p;
}

// A control code but CR and LF, or a byte that starts a line or fills a
// row.
void FittedPageWriter::byte(char c) {
  switch (c) {
    case '\x1a':
      if (unpaged_rows_)
        put(c);
      ended_ = true;
      return;
    case '\f':
      if (in_line_) {
        if (feeds_)
          put('\n');
        end_line();
      }
      if (unpaged_rows_)
        put(c);
      else if (lines_on_page_ > 0)
        break_due_ = true;
      return;
    case '\t': {
      if (!in_line_)
        start_line();
      const int spaces = 8 - column_ % 8;
      // Within the row, the spaces at once.
      if (!dropping_ && column_ + static_cast<int>(indent_) + spaces <= columns_ &&
          make_room(static_cast<std::size_t>(spaces))) {
        std::memset(room_.out, ' ', static_cast<std::size_t>(spaces));
        room_.out += spaces;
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
  room_.commit();
  break_due_ = false;
  ++page_;
  if (feeds_)
    printer_.write(feeds_->end_form(fed_lines() * feeds_->units().line()));
  else
    send_form_feed(printer_);
  start_page();
  lines_on_page_ = 0;
}

std::int64_t FittedPageWriter::fed_lines() const {
  if (unpaged_rows_)
    return lines_on_page_;
  return options_.top_lines + lines_on_page_ - (last_row_unfed_ ? 1 : 0) +
         (options_.page_headers ? 2 : 0);
}

// The last line, when no line feed ends it, counts as a row but has not
// moved the paper.
void FittedPageWriter::finish() {
  if (in_line_ && printer_.ok()) {
    end_line();
    last_row_unfed_ = true;
  }
  room_.commit();
}

}  // namespace zep
