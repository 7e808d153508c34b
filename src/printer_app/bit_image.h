#ifndef ZEP_PRINTER_APP_BIT_IMAGE_H_
#define ZEP_PRINTER_APP_BIT_IMAGE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// The three bit-image densities of a 9-pin printer, by print quality:
// single density with the head's 8 pins 1/72 in apart (draft), double
// density (normal), and quadruple density in three passes 1/216 in apart
// (high). Quadruple density cannot fire a pin in two adjacent columns.
struct BitImageMode {
  int x_dpi;
  int y_dpi;
  int escp_mode;  // m of ESC * m
};
BitImageMode bit_image_mode(int x_dpi, int y_dpi);

// A page of gray rows as the client drew it, and where the printer's
// 8-inch line lies on it.
struct RasterPage {
  int width = 0;        // pixels a row
  int height = 0;       // rows
  int x_dpi = 0;        // the client's resolution
  int y_dpi = 0;
  bool ink_high = false;  // 255 is black (a K raster), else 255 is white
  double left_in = 0;     // the printable line's left edge on the page
  double line_in = 8.0;   // and its length
};

// Turns one page's rows into ESC/P bit-image bands: each output row is the
// average of the client's pixels it covers, dithered; bands of blank rows
// cost one paper feed, and the page ends with FF. Bytes go to `write` a
// band at a time; a write that fails stops the page.
class BitImagePage {
 public:
  using Write = std::function<bool(std::string_view)>;
  BitImagePage(const RasterPage& page, const BitImageMode& mode, Write write);

  // The client's rows, top first; `row` holds page.width bytes.
  bool add_row(const unsigned char* row);
  // Prints what is left of the page and the form feed.
  bool finish();

 private:
  void fold_columns(const unsigned char* row);
  void emit_row(const std::vector<std::uint32_t>& sum, int rows);
  bool flush_band();
  void feed_to(int position);
  void print_pass(int first_row, int row_step);

  RasterPage page_;
  BitImageMode mode_;
  Write write_;
  int columns_;
  std::vector<int> column_start_;  // client pixels of each output column
  std::vector<std::uint32_t> folded_;  // this client row, by column
  std::vector<std::uint32_t> sum_;     // the output row being averaged
  int summed_rows_ = 0;
  int source_row_ = 0;
  int output_row_ = 0;           // rows of the page emitted so far
  int band_rows_;                // rows a band holds
  int row_units_;                // a row's height in 1/216 in
  std::array<std::uint8_t, 256> density_;  // ink wanted to dither level
  std::vector<std::vector<bool>> band_;  // dots of the band being filled
  int band_top_ = 0;             // its first row
  int position_ = 0;             // the paper, in 1/216 in from the top
  std::string out_;
  bool failed_ = false;
};

}  // namespace zep

#endif  // ZEP_PRINTER_APP_BIT_IMAGE_H_
