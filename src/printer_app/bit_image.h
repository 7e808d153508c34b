#ifndef ZEP_PRINTER_APP_BIT_IMAGE_H_
#define ZEP_PRINTER_APP_BIT_IMAGE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/form_feeds.h"
#include "util/status.h"

namespace zep {

// The head's line, and the longest form ESC C sets.
inline constexpr double kHeadLineInches = 8.0;
inline constexpr double kLongestFormInches = 22.0;
// The finest resolution a page's pixels are taken at, either way: ten
// times the head's finest, far past what clients send, and coarse enough
// that every sum over one output dot stays small.
inline constexpr int kMostSourceDpi = 2400;
// The widest row of pixels a page may have.
inline constexpr int kMostRowPixels = 1 << 20;

// The print heads the drivers serve: an FX-class 9-pin head, whose bit
// images fire 8 pins 1/72 in apart, and an LQ-class 24-pin one, whose fire
// 24 pins 1/180 in apart.
enum class PrintHead { nine_pin, twenty_four_pin };

inline FeedUnits head_feeds(PrintHead head) {
  return head == PrintHead::twenty_four_pin ? kTwentyFourPinFeeds
                                            : kNinePinFeeds;
}

// A bit-image density, by print quality. A 9-pin printer's: single
// density (draft), double density (normal), and quadruple density in
// three passes 1/216 in apart (high). A 24-pin printer's: 180 dpi (draft),
// 360 by 180 dpi (normal), and 360 dpi in two passes 1/360 in apart
// (high). At 240 and 360 dpi across the head cannot fire a pin in two
// adjacent columns.
struct BitImageMode {
  int x_dpi;
  int y_dpi;
  int escp_mode;  // m of ESC * m
  int pins = 8;   // that one pass fires: a column is pins / 8 bytes
  int pin_dpi = 72;
  bool no_adjacent = false;
  FeedUnits feeds = kNinePinFeeds;
  // A dot as the paper takes it, in 1/720 in across and 1/1080 in down.
  int dot_width = 9;
  int dot_height = 15;
  int passes() const { return y_dpi / pin_dpi; }
  int column_bytes() const { return pins / 8; }
};
// A 9-pin printer's.
BitImageMode bit_image_mode(int x_dpi, int y_dpi);
BitImageMode bit_image_mode(PrintHead head, int x_dpi, int y_dpi);

// A page of gray rows as the client drew it, where the printer's 8-inch
// line lies on it, and how long its form is: rows below the form's end
// are not printed.
struct RasterPage {
  int width = 0;        // pixels a row
  int height = 0;       // rows
  int x_dpi = 0;        // the client's resolution
  int y_dpi = 0;
  bool ink_high = false;  // 255 is black (a K raster), else 255 is white
  double left_in = 0;     // the printable line's left edge on the page
  double line_in = kHeadLineInches;  // and its length
  double form_length_in = kLongestFormInches;
};

// Why BitImagePage cannot print `page` (a resolution, row or form out of
// its bounds), or success.
Status check_page(const RasterPage& page);

// Error diffusion of rows of levels (0-255) into dots, a row at a time,
// top first; `y` is the row's place on the page.
class ErrorDiffusion {
 public:
  // Clears the error for rows `columns` wide.
  void reset(int columns);
  // Sets `bit` in dots[i] where column i takes a dot; a column that
  // `line` (may be null) marks 1 or 2 takes none or one, as text or line
  // art, without error. `dense`: no dots in two adjacent columns.
  void row(const std::uint8_t* level, const std::uint8_t* line, int columns,
           int y, bool dense, std::uint8_t* dots, std::uint8_t bit);
  // The error that ran off either end of the last row brought in at the
  // other, for a pattern that repeats across.
  void wrap(int columns);

 private:
  std::vector<int> error_, below_;  // this row's and the next's
};

// Turns one page's rows into ESC/P bit-image bands: each output row is the
// average of the client's pixels it covers, thresholded where the page
// shows text or line art and diffused elsewhere; bands of blank rows
// cost one paper feed, and the page ends with FF. Bytes go to `write` a
// band at a time; a write that fails stops the page. It takes at most the
// page's height and its form's length in rows; the rest are dropped. A
// page that check_page refuses prints nothing: every call fails.
class BitImagePage {
 public:
  using Write = std::function<bool(std::string_view)>;
  BitImagePage(const RasterPage& page, const BitImageMode& mode, Write write);

  // The client's rows, top first; `row` holds page.width bytes.
  bool add_row(const unsigned char* row);
  // Prints what is left of the page and the form feed.
  bool finish();
  // Prints what is left of the page, then what `form_end` gives for the
  // paper's place then, in the mode's feed units below the page's top: the
  // bytes that take it to the next form's top.
  using FormEnd = std::function<std::string(int position)>;
  bool finish(const FormEnd& form_end);
  // Rows given past the page's height or its form's end.
  std::uint64_t dropped_rows() const { return dropped_; }

 private:
  void fold_columns(const unsigned char* row);
  void add_to_sum();
  void emit_row(const std::vector<std::uint32_t>& sum, int rows);
  void emit_row(const std::vector<std::uint32_t>& sum, int rows,
                const std::vector<std::uint8_t>& lows,
                const std::vector<std::uint8_t>& highs);
  bool flush_band();
  void feed_to(int position);
  void print_pass(int pass);

  RasterPage page_;
  BitImageMode mode_;
  Write write_;
  int columns_ = 0;
  std::vector<int> column_start_;  // client pixels of each output column
  std::vector<std::uint64_t> column_inverse_;  // 2^24 / their number
  std::vector<std::uint32_t> folded_;  // this client row, by column
  std::vector<std::uint32_t> sum_;     // the output row being averaged
  // The lightest and darkest ink among this client row's pixels, by
  // column; among the output row's; among the row's above.
  std::vector<std::uint8_t> fold_low_, fold_high_, low_, high_, above_low_,
      above_high_;
  // The row being dithered: its mean ink, level, and whether it is text
  // or line art (1 blank, 2 ink); and the row's above.
  std::vector<std::uint8_t> mean_, level_, line_, above_mean_, above_line_;
  ErrorDiffusion diffusion_;
  int summed_rows_ = 0;
  int rows_ = 0;                 // rows taken: the page's, within its form
  int source_row_ = 0;
  std::uint64_t dropped_ = 0;
  int output_row_ = 0;           // rows of the page emitted so far
  int band_rows_ = 0;            // rows a band holds
  int row_units_ = 0;            // a row's height in feed units
  std::array<std::uint8_t, 256> density_{};  // ink wanted to level
  // The band being filled, as each pass of the head prints it: for each
  // pass, a plane for each byte of a column (a byte a column, a bit a
  // pin, the top pin the high bit of the first plane).
  std::vector<std::string> planes_;
  bool one_pixel_a_column_ = false;
  int band_top_ = 0;             // its first row
  int position_ = 0;             // the paper, in feed units from the top
  std::string out_;
  bool failed_ = false;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_BIT_IMAGE_H_
